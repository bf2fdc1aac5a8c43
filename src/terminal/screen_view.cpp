/*
 * Chooses which rows of the 25-row screen a terminal shows, from its size and, when it is one row
 * short, from what row 25 holds at that moment. The result rests on the arguments alone, so it
 * holds only until size, cells or cursor change.
 */
#include "terminal/screen_view.h"

namespace vx {

namespace {

bool row_25_holds_something(const ScreenCells& cells, const CursorView& cursor) {
  if (cursor.row == screen_rows) return true;
  for (int c = 1; c <= screen_columns; ++c) {
    const int code = cells.at(screen_rows, c).code;
    // Codes 0, 32 and 255 are all blank in code page 437, so a row of them gives no reason to move
    // the view.
    if (code != 0 && code != 32 && code != 255) return true;
  }
  return false;
}

}  // namespace

ScreenView view_for(TerminalSize size, const ScreenCells& cells, const CursorView& cursor) {
  if (size.columns < least_size.columns || size.rows < least_size.rows) return {false, 1, 0};
  if (size.rows >= screen_rows) return {true, 1, screen_rows};
  // Exactly 24 rows get this far, so rows 2 to 25 fill the terminal.
  if (row_25_holds_something(cells, cursor)) return {true, 2, screen_rows};
  return {true, 1, window_last_row};
}

std::string size_notice(TerminalSize size) {
  return "VoltAmperix needs a terminal of " + std::to_string(least_size.columns) + "x" +
         std::to_string(least_size.rows) + "; this one is " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + ".";
}

}  // namespace vx
