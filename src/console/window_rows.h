// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace vx {

// The rows and columns of the terminal or window a device draws the screen in.
struct WindowSize {
  int rows = 0;
  int columns = 0;
};

inline constexpr WindowSize least_size{24, 80};

// The part of the 80 by 25 screen a window of this size shows. Row 25 holds
// nothing but the function-key legend and the end of an error report, so a
// window one row short shows rows 1 to 24 and moves the view down one row
// only while row 25 holds a glyph or the cursor.
struct ScreenView {
  bool fits = false;  // false: the window is too small, a notice shows
  int first_row = 1;  // the screen row on the window's top row
  int last_row = 25;
};

ScreenView view_for(WindowSize size, const ScreenCells& cells, const CursorView& cursor);

// The rows left behind when the program ends: those of the view up to the
// cursor's row, where the user's prompt goes on; in a window too small for
// the view, as many as it holds, the cursor's row last.
ScreenView rows_kept_at_end(WindowSize size, const ScreenCells& cells, const CursorView& cursor);

// The notice a window too small shows instead of the screen; `window` names
// it as the user knows it ("terminal", "window").
std::string size_notice(WindowSize size, std::string_view window);

}  // namespace vx
