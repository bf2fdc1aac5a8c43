/*
 * Checks which of the screen's 25 rows a terminal shows: on 24 rows the view is 1 to 24, and it
 * moves down to 2 to 25 when row 25 holds a glyph or the cursor.
 */
#include "terminal/screen_view.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ScreenViewTest, ShowsTheRowsThatMatterOnTheTerminalsSize) {
  ScreenCells empty;
  ScreenCells legend;
  legend.at(25, 1).code = '1';
  ScreenCells blank_row_25;
  blank_row_25.at(25, 1).code = 255;  // a blank glyph holds nothing
  const CursorView at_top{3, 1, CursorShape::hidden};
  // Hidden, yet its row still counts towards moving the view.
  const CursorView on_25{25, 1, CursorShape::hidden};

  struct Case {
    const char* name;
    TerminalSize size;
    const ScreenCells* cells;
    CursorView cursor;
    bool fits;
    int first, last;
  } cases[] = {
      {"80x25", {25, 80}, &empty, at_top, true, 1, 25},
      {"larger", {50, 132}, &legend, at_top, true, 1, 25},
      {"80x24, row 25 empty", {24, 80}, &empty, at_top, true, 1, 24},
      {"80x24, blank glyphs on row 25", {24, 80}, &blank_row_25, at_top, true, 1, 24},
      {"80x24, legend on row 25", {24, 80}, &legend, at_top, true, 2, 25},
      {"80x24, cursor on row 25", {24, 80}, &empty, on_25, true, 2, 25},
      {"one row short of 24", {23, 80}, &empty, at_top, false, 1, 0},
      {"one column short", {25, 79}, &empty, at_top, false, 1, 0},
  };
  for (const Case& c : cases) {
    const ScreenView v = view_for(c.size, *c.cells, c.cursor);
    EXPECT_EQ(v.fits, c.fits) << c.name;
    // The 1 and 0 given as rows for a size that does not fit are not compared.
    if (!c.fits) continue;
    EXPECT_EQ(v.first_row, c.first) << c.name;
    EXPECT_EQ(v.last_row, c.last) << c.name;
  }
  // TerminalSize takes rows first, the notice prints columns first: {20, 60} reads 60x20.
  EXPECT_EQ(size_notice({20, 60}), "VoltAmperix needs a terminal of 80x24; this one is 60x20.");
}

}  // namespace
}  // namespace vx
