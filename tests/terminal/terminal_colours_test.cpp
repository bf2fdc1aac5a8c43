// SPDX-License-Identifier: MIT
#include "terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include "console/palette.h"

namespace vx {
namespace {

// The terminal's own order of its eight colours, its bright ones eight on.
namespace terminal_order {
// Checks how the PC's sixteen colours become what a terminal is asked for. The first test pairs
// each named colour with its terminal index, then samples the RGB values and the choice of depth;
// the second joins depth and colour into the one value sent. The two orders swap red and blue, so
// PC 1 is terminal 4 and PC 4 is terminal 1.
enum : int { black, red, green, yellow, blue, magenta, cyan, white, bright = 8 };
}

TEST(TerminalColours, NamedPcColoursShowAsTheTerminalsOwn) {
  using namespace terminal_order;
  const struct {
    int pc;
    int terminal;
  } cases[] = {
      {colour::black, black},
      {colour::blue, blue},
      {colour::green, green},
      {colour::cyan, cyan},
      {colour::red, red},
      {colour::magenta, magenta},
      {colour::brown, yellow},  // the PC's dark yellow is its brown
      {colour::light_grey, white},
      {colour::dark_grey, bright + black},
      {colour::light_blue, bright + blue},
      {colour::light_green, bright + green},
      {colour::light_cyan, bright + cyan},
      {colour::light_red, bright + red},
      {colour::light_magenta, bright + magenta},
      {colour::yellow, bright + yellow},
      {colour::bright_white, bright + white},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal_colour(c.pc), c.terminal) << c.pc;
  EXPECT_EQ(pc_rgb(colour::blue), 0x0000AAu);
  EXPECT_EQ(pc_rgb(colour::brown), 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(pc_rgb(colour::yellow), 0xFFFF55u);
  EXPECT_EQ(colour_depth(8, false), ColourDepth::eight);
  // 256 colours alone count as sixteen; the same number with the flag set gives direct colour, and
  // 0x1000000 gives it without the flag.
  EXPECT_EQ(colour_depth(256, false), ColourDepth::sixteen);
  EXPECT_EQ(colour_depth(256, true), ColourDepth::direct);
  EXPECT_EQ(colour_depth(0x1000000, false), ColourDepth::direct);
  EXPECT_EQ(colour_depth(-1, false), ColourDepth::none);
}

TEST(TerminalColours, TheCapabilitiesValueForEachDepth) {
  struct Case {
    ColourDepth depth;
    int pc_colour;
    // Direct colour takes the RGB value, the smaller depths an index: yellow, PC 14, is 8 + 3 = 11
    // of sixteen but 3 of eight. Without colours the value is -1.
    int value;
  } const cases[] = {
      {ColourDepth::direct, 14, 0xFFFF55}, {ColourDepth::direct, 1, 0x0000AA},
      {ColourDepth::sixteen, 14, 11},      {ColourDepth::sixteen, 4, 1},
      {ColourDepth::eight, 14, 3},  // yellow, made bright by bold
      {ColourDepth::eight, 1, 4},          {ColourDepth::none, 14, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colour_value(c.depth, c.pc_colour), c.value)
        << static_cast<int>(c.depth) << " " << c.pc_colour;
}

}  // namespace
}  // namespace vx
