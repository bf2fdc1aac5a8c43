#pragma once

#include <string>

#include "console/screen.h"

namespace vx {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The part of the 80 by 25 screen a terminal of this size shows. Row 25
// holds nothing but the function-key legend and the end of an error report,
// so a terminal one row short shows rows 1 to 24 and moves the view down one
// row only while row 25 holds a glyph or the cursor.
struct ScreenView {
  bool fits = false;  // false: the terminal is too small, a notice shows
  int first_row = 1;  // the screen row on the terminal's top row
  int last_row = 25;
};

inline constexpr TerminalSize least_size{24, 80};

ScreenView view_for(TerminalSize size, const ScreenCells& cells, const CursorView& cursor);

// The notice a terminal too small shows instead of the screen.
std::string size_notice(TerminalSize size);

}  // namespace vx
