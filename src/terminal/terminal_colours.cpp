// SPDX-License-Identifier: MIT
#include "terminal/terminal_colours.h"

#include "console/palette.h"

namespace vx {

ColourDepth colour_depth(int colours, bool direct_flag) {
  // The flag wins over the count. Without it, 256 colours still give sixteen, and a count of -1
  // gives none.
  if (direct_flag || colours >= 0x1000000) return ColourDepth::direct;
  if (colours >= 16) return ColourDepth::sixteen;
  if (colours >= 8) return ColourDepth::eight;
  return ColourDepth::none;
}

int terminal_colour(int pc_colour) {
  // The PC numbers blue as 1 and red as 4; terminals the other way round.
  static constexpr int order[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The mask keeps the index within the table: 17 is read as 1 and gives 4.
  return order[pc_colour & 15];
}

std::uint32_t pc_rgb(int pc_colour) {
  return pc_palette[static_cast<std::size_t>(pc_colour & 15)];
}

int colour_value(ColourDepth depth, int pc_colour) {
  switch (depth) {
    case ColourDepth::direct:
      return static_cast<int>(pc_rgb(pc_colour));
    case ColourDepth::sixteen:
      return terminal_colour(pc_colour);
    case ColourDepth::eight:
      // PC colour 14 becomes 11, then 3, the same as PC colour 6; draw() adds bold to tell such
      // foregrounds apart.
      return terminal_colour(pc_colour) & 7;
    case ColourDepth::none:
      break;
  }
  return -1;
}

}  // namespace vx
