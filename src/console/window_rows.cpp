// SPDX-License-Identifier: MIT
#include "console/window_rows.h"

#include <algorithm>

namespace vx {

namespace {

// Codes 0, 32 and 255 draw as blanks, so they do not count; colours are ignored. The cursor alone
// is enough, even on a blank row.
bool row_25_holds_something(const ScreenCells& cells, const CursorView& cursor) {
  if (cursor.row == screen_rows) return true;
  for (int c = 1; c <= screen_columns; ++c) {
    const int code = cells.at(screen_rows, c).code;
    if (code != 0 && code != 32 && code != 255) return true;
  }
  return false;
}

}  // namespace

ScreenView view_for(WindowSize size, const ScreenCells& cells, const CursorView& cursor) {
  if (size.columns < least_size.columns || size.rows < least_size.rows) return {false, 1, 0};
  if (size.rows >= screen_rows) return {true, 1, screen_rows};
  // Exactly 24 rows get this far, so the view gives up either row 1 or row 25.
  if (row_25_holds_something(cells, cursor)) return {true, 2, screen_rows};
  return {true, 1, window_last_row};
}

ScreenView rows_kept_at_end(WindowSize size, const ScreenCells& cells, const CursorView& cursor) {
  ScreenView view = view_for(size, cells, cursor);
  if (!view.fits) {
    view.last_row = std::min(cursor.row, screen_rows);
    // With 10 rows and the cursor on row 20 this keeps rows 11 to 20; on row 3 it starts at row 1.
    // A height of 0 counts as one row.
    view.first_row = std::max(1, view.last_row - std::max(size.rows, 1) + 1);
  }
  view.last_row = std::min(view.last_row, cursor.row);
  // A view of rows 2 to 25 with the cursor on row 1 would otherwise be empty; here it becomes row
  // 1 alone.
  view.first_row = std::min(view.first_row, view.last_row);
  return view;
}

std::string size_notice(WindowSize size, std::string_view window) {
  return "VoltAmperix needs a " + std::string(window) + " of " +
         std::to_string(least_size.columns) + "x" + std::to_string(least_size.rows) +
         "; this one is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".";
}

}  // namespace vx
