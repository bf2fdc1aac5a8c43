// SPDX-License-Identifier: MIT
// The part of the screen a device's window shows, and what stays at the end.
#include "console/window_rows.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Checks which rows of the 25-row screen a window shows, which rows stay when the program ends,
// and the notice for a window that is too small. The screens built here differ only in row 25:
// empty, holding a legend, or holding a blank glyph. The tables point into a Screens object, which
// must therefore outlive them.
struct Screens {
  ScreenCells empty;
  ScreenCells legend;
  ScreenCells blank_row_25;
  Screens() {
    legend.at(25, 1).code = '1';
    blank_row_25.at(25, 1).code = 255;  // a blank glyph holds nothing
  }
};

// The cursor is hidden, yet its row still counts: on row 25 it moves a 24-row view down.
CursorView at_row(int row, int column = 1) {
  return {row, column, CursorShape::hidden};
}

// A window of 24 rows leaves out one of the 25: row 25 when it is empty, otherwise row 1, which
// gives 2 to 25. A taller window still shows only 1 to 25.
TEST(ScreenViewTest, ShowsTheRowsThatMatterOnTheWindowsSize) {
  const Screens s;
  struct Case {
    const char* name;
    WindowSize size;
    const ScreenCells* cells;
    CursorView cursor;
    bool fits;
    int first, last;
  } cases[] = {
      {"80x25", {25, 80}, &s.empty, at_row(3), true, 1, 25},
      {"larger", {50, 132}, &s.legend, at_row(3), true, 1, 25},
      {"80x24, row 25 empty", {24, 80}, &s.empty, at_row(3), true, 1, 24},
      {"80x24, blank glyphs on row 25", {24, 80}, &s.blank_row_25, at_row(3), true, 1, 24},
      {"80x24, legend on row 25", {24, 80}, &s.legend, at_row(3), true, 2, 25},
      {"80x24, cursor on row 25", {24, 80}, &s.empty, at_row(25), true, 2, 25},
      {"one row short of 24", {23, 80}, &s.empty, at_row(3), false, 1, 0},
      {"one column short", {25, 79}, &s.empty, at_row(3), false, 1, 0},
  };
  for (const Case& c : cases) {
    const ScreenView v = view_for(c.size, *c.cells, c.cursor);
    EXPECT_EQ(v.fits, c.fits) << c.name;
    // Where nothing fits, the rows have no meaning, and the 1 and 0 in the table are not compared.
    if (!c.fits) continue;
    EXPECT_EQ(v.first_row, c.first) << c.name;
    EXPECT_EQ(v.last_row, c.last) << c.name;
  }
}

// The last row kept is the cursor's and the first is as far up as the window's height allows, but
// not above row 1: 20 - 10 + 1 = 11, while a cursor on row 4 gives 1. With no height at all the
// cursor's row is still kept.
TEST(ScreenViewTest, KeepsTheRowsUpToTheCursorAtTheEnd) {
  const Screens s;
  struct Case {
    const char* name;
    WindowSize size;
    const ScreenCells* cells;
    CursorView cursor;
    int first, last;
  } cases[] = {
      {"80x25, cursor on row 12", {25, 80}, &s.empty, at_row(12, 5), 1, 12},
      {"80x24, cursor on row 25", {24, 80}, &s.empty, at_row(25), 2, 25},
      {"80x24, legend, cursor on row 1", {24, 80}, &s.legend, at_row(1, 9), 1, 1},
      {"too small: as many rows as fit, the cursor's last", {10, 60}, &s.empty, at_row(20), 11, 20},
      {"too small, cursor near the top", {10, 60}, &s.empty, at_row(4), 1, 4},
      {"no rows at all", {0, 0}, &s.empty, at_row(7), 7, 7},
  };
  for (const Case& c : cases) {
    const ScreenView v = rows_kept_at_end(c.size, *c.cells, c.cursor);
    EXPECT_EQ(v.first_row, c.first) << c.name;
    EXPECT_EQ(v.last_row, c.last) << c.name;
  }
}

TEST(ScreenViewTest, TheNoticeNamesTheWindowAndBothSizes) {
  // WindowSize holds rows before columns, but the notice puts columns first, so {20, 60} reads
  // 60x20.
  EXPECT_EQ(size_notice({20, 60}, "terminal"),
            "VoltAmperix needs a terminal of 80x24; this one is 60x20.");
  EXPECT_EQ(size_notice({30, 79}, "window"),
            "VoltAmperix needs a window of 80x24; this one is 79x30.");
}

}  // namespace
}  // namespace vx
