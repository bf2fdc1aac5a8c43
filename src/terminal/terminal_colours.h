// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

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

// What the terminal's colour capabilities take for a PC colour at this
// depth: an RGB value, or a colour number (a bright one's dark twin with
// eight colours, bold making up the rest); -1 on a monochrome terminal.
int colour_value(ColourDepth depth, int pc_colour);

}  // namespace vx
