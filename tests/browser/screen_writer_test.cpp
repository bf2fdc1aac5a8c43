/*
 * Plays the writer's output into a small model of a terminal and compares what that shows with the
 * screen and cursor the writer was given. Since a frame carries only the differences from the one
 * before, a View must receive its writer's frames in order and without gaps, starting from a new
 * or reset writer. One test drives this with random changes, the other pins the exact bytes of
 * small updates.
 */
#include "browser/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/cp437.h"

namespace vx {
namespace {

// Just enough of a terminal to run what the writer sends: cursor addressing,
// colours by number, blink, cursor shape and visibility, the wrap mode.
// Anything else it does not know fails the test.
struct View {
  struct Shown {
    char32_t glyph = U' ';
    int fg = 7, bg = 0;
    bool blink = false;
  };
  // Indexed from 0, while row and column count from 1 as the terminal's addresses do.
  Shown cells[screen_rows][screen_columns];
  int row = 1, column = 1;
  int fg = 7, bg = 0;
  bool blink = false;
  // Starts on, so the writer has to switch wrapping off before its first glyph or run fails.
  bool wraps = true;
  bool cursor_visible = true;
  int cursor_style = 0;

  void run(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "at byte " << i;
        // Skips the parameters up to the final byte: ESC [ 3;10H reaches control as "3;10" and
        // 'H'.
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(bytes[i]);
      // The lead byte tells the UTF-8 length, and 0x7F >> length keeps its payload bits. For E2 96
      // 88 the length is 3, the mask 0x0F, and the loop builds U+2588.
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
      i += length;
      ASSERT_FALSE(wraps) << "a glyph written while the view wraps at the margin";
      // Codes below 32 have glyphs too and must be sent as those, since a raw control byte would
      // act on a terminal.
      ASSERT_GE(c, 32u) << "a control character reached the view";
      cells[row - 1][column - 1] = {c, fg, bg, blink};
      // At the last column the cursor stays put, as on a terminal that does not wrap.
      if (column < screen_columns) ++column;
    }
  }

  void control(const std::string& params, char final) {
    std::vector<int> n;
    std::string p = params;
    const bool private_mode = !p.empty() && p[0] == '?';
    if (private_mode) p.erase(0, 1);
    if (final == 'q') {
      ASSERT_EQ(p.back(), ' ');
      // The text is a number and a space, such as "3 "; stoi stops at the space.
      cursor_style = std::stoi(p);
      return;
    }
    std::size_t start = 0;
    // The <= lets empty parameters pass once and yield a single 0, so a bare ESC [ m counts as a
    // reset.
    while (start <= p.size()) {
      const std::size_t semi = p.find(';', start);
      const std::string part =
          p.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      n.push_back(part.empty() ? 0 : std::stoi(part));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    if (private_mode) {
      ASSERT_TRUE(final == 'h' || final == 'l');
      ASSERT_EQ(n.size(), 1u);
      if (n[0] == 7)
        wraps = final == 'h';
      else if (n[0] == 25)
        cursor_visible = final == 'h';
      else
        FAIL() << "unknown mode " << n[0];
      return;
    }
    if (final == 'H') {
      // Both numbers are required: the short form of cursor home, without parameters, fails here.
      ASSERT_EQ(n.size(), 2u);
      ASSERT_TRUE(n[0] >= 1 && n[0] <= screen_rows && n[1] >= 1 && n[1] <= screen_columns);
      row = n[0];
      column = n[1];
      return;
    }
    ASSERT_EQ(final, 'm') << "unknown control " << params << final;
    for (std::size_t k = 0; k < n.size(); ++k) {
      // A reset may be followed by settings in the same sequence: 0;38;5;14;48;5;1 ends with
      // foreground 14, background 1 and no blink.
      if (n[k] == 0) {
        fg = 7, bg = 0, blink = false;
      } else if (n[k] == 5) {
        blink = true;
      } else if ((n[k] == 38 || n[k] == 48) && k + 2 < n.size() && n[k + 1] == 5) {
        ASSERT_LT(n[k + 2], 16);
        (n[k] == 38 ? fg : bg) = n[k + 2];
        // Steps over the 5 and the colour number; otherwise the 5 in 38;5;14 would be read as
        // blink.
        k += 2;
      } else {
        FAIL() << "unknown colour setting " << n[k];
      }
    }
  }

  void expect_shows(const ScreenCells& screen, const CursorView& cursor) const {
    for (int r = 1; r <= screen_rows; ++r) {
      for (int c = 1; c <= screen_columns; ++c) {
        const Cell& want = screen.at(r, c);
        const Shown& got = cells[r - 1][c - 1];
        // Code 0 is expected as a blank, not through the glyph table.
        const char32_t glyph = want.code == 0 ? U' ' : cp437_glyphs[want.code];
        ASSERT_TRUE(got.glyph == glyph && got.fg == (want.fg & 15) && got.bg == (want.bg & 7) &&
                    got.blink == want.blink)
            << "row " << r << ", column " << c << ", code " << int(want.code);
      }
    }
    // The position must match even for a hidden cursor, whereas the style is checked only for a
    // visible one.
    EXPECT_EQ(row, cursor.row);
    EXPECT_EQ(column, cursor.column);
    EXPECT_EQ(cursor_visible, cursor.shape != CursorShape::hidden);
    if (cursor.shape == CursorShape::underline) {
      EXPECT_EQ(cursor_style, 3);
    }
    if (cursor.shape == CursorShape::lower_half) {
      EXPECT_EQ(cursor_style, 1);
    }
  }
};

// Each draw is its own statement, which fixes their order, so the seed alone determines the cells.
Cell random_cell(std::mt19937& rng) {
  Cell cell;
  cell.code = static_cast<std::uint8_t>(rng() % 256);
  cell.fg = static_cast<std::uint8_t>(rng() % 16);
  cell.bg = static_cast<std::uint8_t>(rng() % 8);
  cell.blink = rng() % 7 == 0;
  return cell;
}

TEST(ScreenWriter, EveryFrameReachesTheViewCellForCell) {
  std::mt19937 rng(14);
  ScreenCells screen;
  for (int r = 1; r <= screen_rows; ++r)
    for (int c = 1; c <= screen_columns; ++c) screen.at(r, c) = random_cell(rng);
  // Every glyph, the last cell of the screen included.
  for (int code = 0; code < 256; ++code)
    screen.at(1 + code / 80, 1 + code % 80).code = static_cast<std::uint8_t>(code);
  // A visible glyph in the corner, where a wrapping terminal could scroll.
  screen.at(25, 80).code = 219;
  ScreenWriter writer;
  View view;
  CursorView cursor{25, 80, CursorShape::hidden};
  view.run(writer.frame(screen, cursor));
  view.expect_shows(screen, cursor);

  // Then changes of every size: single cells, runs, whole rows, the cursor
  // moving and changing its look.
  const CursorShape shapes[] = {CursorShape::hidden, CursorShape::underline,
                                CursorShape::lower_half};
  for (int step = 0; step < 300; ++step) {
    // Every tenth step makes 400 runs of changes, the rest 0 to 5, so frames with nothing to send
    // occur as well.
    const int changes = step % 10 == 0 ? 400 : static_cast<int>(rng() % 6);
    for (int k = 0; k < changes; ++k) {
      const int r = 1 + static_cast<int>(rng() % screen_rows);
      const int c = 1 + static_cast<int>(rng() % screen_columns);
      const int run = 1 + static_cast<int>(rng() % 4);
      // A run is cut off at the right edge and does not continue on the next row.
      for (int x = c; x < c + run && x <= screen_columns; ++x) screen.at(r, x) = random_cell(rng);
    }
    if (rng() % 3 == 0) {
      cursor = {1 + static_cast<int>(rng() % screen_rows),
                1 + static_cast<int>(rng() % screen_columns), shapes[rng() % 3]};
    }
    view.run(writer.frame(screen, cursor));
    // An ASSERT in expect_shows leaves only that helper; this wrapper ends the test at the first
    // wrong step.
    ASSERT_NO_FATAL_FAILURE(view.expect_shows(screen, cursor)) << "after step " << step;
  }
}

TEST(ScreenWriter, SendsOnlyWhatChanged) {
  ScreenCells screen;
  ScreenWriter writer;
  const CursorView cursor{3, 10, CursorShape::underline};
  // Even a blank screen is sent at first, because the writer cannot assume what the view shows.
  EXPECT_FALSE(writer.frame(screen, cursor).empty());
  EXPECT_EQ(writer.frame(screen, cursor), "");

  // A digit typed at a prompt: the cell, its colours, the cursor behind it.
  screen.at(3, 10) = {'7', 14, 1, false};
  const CursorView after{3, 11, CursorShape::underline};
  // The last address is sent although writing the 7 at column 10 already leaves the cursor at
  // column 11.
  EXPECT_EQ(writer.frame(screen, after), "\x1b[3;10H\x1b[0;38;5;14;48;5;1m7\x1b[3;11H");

  // A run of cells in the same colours goes out as one.
  for (int c = 20; c < 25; ++c) screen.at(5, c) = {'x', 14, 1, false};
  // The colours are set again although the previous frame ended with the same ones: a frame does
  // not rely on colours left by an earlier one.
  EXPECT_EQ(writer.frame(screen, after), "\x1b[5;20H\x1b[0;38;5;14;48;5;1mxxxxx\x1b[3;11H");

  // Forgotten, the view is drawn whole again.
  writer.reset();
  // This new View wraps again, so the frame after a reset must also repeat the mode settings, not
  // just the cells.
  View view;
  view.run(writer.frame(screen, after));
  view.expect_shows(screen, after);
}

}  // namespace
}  // namespace vx
