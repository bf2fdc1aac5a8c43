#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace vx {

// How many colours the terminal shows, as its terminfo entry says.
enum class ColourDepth : std::uint8_t {
  none,     // monochrome: attributes only
  eight,    // the bright foregrounds are the eight colours in bold
  sixteen,  // the terminal's own sixteen colours, in PC order
  direct,   // 24-bit colour: the PC palette exactly
};

ColourDepth colour_depth(int colours, bool direct_flag);

// The terminal colour number (0 to 15, in the terminal's order: 1 red, 4
// blue) that shows a PC colour number (1 blue, 4 red).
int terminal_colour(int pc_colour);

// The PC palette as 0xRRGGBB.
std::uint32_t pc_rgb(int pc_colour);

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
