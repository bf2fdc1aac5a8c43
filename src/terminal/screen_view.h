#pragma once

#include <cstdint>

#include "console/screen_view.h"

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

// The terminal's size, and the view and notice for it.
using TerminalSize = WindowSize;

}  // namespace vx
