// SPDX-License-Identifier: MIT
#include "browser/frame_packing.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

struct PlacedCell {
  int row, column;
  Cell cell;
  // Blink is bit 7, the background bits 4 to 6, the foreground bits 0 to 3: blink, 4 and 14 make
  // 0x80 + 0x40 + 0x0E = 0xCE.
  std::uint8_t attribute;  // as a PC's display adapter holds it
};

// Corners, both ends of each colour range and the blink bit, each where its
// bytes must land.
const PlacedCell placed[] = {
    {1, 1, {201, 15, 1, false}, 0x1F}, {1, 80, {187, 15, 1, false}, 0x1F},
    {25, 1, {65, 0, 7, false}, 0x70},  {25, 80, {255, 14, 4, true}, 0xCE},
    {13, 40, {0, 7, 0, false}, 0x07},  {2, 1, {219, 8, 0, true}, 0x88},
    {24, 79, {32, 9, 6, false}, 0x69},
};

TEST(FramePacking, EachCellsCodeAndAttributeStandWhereItsRowAndColumnSay) {
  ScreenCells cells;
  for (const auto& p : placed) cells.at(p.row, p.column) = p.cell;
  const PackedFrame frame = pack_frame(cells, {});
  for (const auto& p : placed) {
    // Row 25, column 80 gives 2 * (24 * 80 + 79) = 3998, the last pair before the cursor's bytes
    // at 4000.
    const std::size_t at = 2 * static_cast<std::size_t>((p.row - 1) * 80 + (p.column - 1));
    EXPECT_EQ(frame[at], p.cell.code) << "row " << p.row << ", column " << p.column;
    EXPECT_EQ(frame[at + 1], p.attribute) << "row " << p.row << ", column " << p.column;
  }
  // A cell nobody wrote: a blank in light grey on black.
  EXPECT_EQ(frame[2 * 81], 32);
  // Cell 81 is row 2, column 2, which placed leaves alone.
  EXPECT_EQ(frame[2 * 81 + 1], 0x07);
}

TEST(FramePacking, TheCursorFollowsTheCells) {
  struct Case {
    CursorView cursor;
    std::uint8_t shape;
  };
  const Case cases[] = {
      {{1, 1, CursorShape::hidden}, 0},
      {{3, 45, CursorShape::underline}, 1},
      {{25, 80, CursorShape::lower_half}, 2},
  };
  for (const auto& c : cases) {
    const PackedFrame frame = pack_frame(ScreenCells{}, c.cursor);
    EXPECT_EQ(frame[4000], c.cursor.row);
    EXPECT_EQ(frame[4001], c.cursor.column);
    EXPECT_EQ(frame[4002], c.shape);
    EXPECT_EQ(frame[4003], 0);
  }
  static_assert(frame_bytes == 4004);
}

TEST(FramePacking, ShowingTheCursorAtTheEndKeepsItsPlaceAndTheCells) {
  ScreenCells cells;
  cells.at(10, 10) = {'A', 14, 1, true};
  PackedFrame frame = pack_frame(cells, {7, 12, CursorShape::hidden});
  const PackedFrame before = frame;
  show_cursor(frame);
  EXPECT_EQ(frame[4002], 1);
  // With the old shape put back, one comparison proves that no other byte changed.
  frame[4002] = before[4002];
  EXPECT_EQ(frame, before);
}

}  // namespace
}  // namespace vx
