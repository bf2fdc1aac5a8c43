/*
 * Checks how PC colour numbers become terminal numbers, RGB values and the value used at each
 * colour depth.
 */
#include "terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(TerminalColours, PcNumbersMapToTheTerminalsOrder) {
  // The two orders swap the red and blue bits and keep the bright one: PC 1 becomes 4, and PC 9 (8
  // + 1) becomes 12 (8 + 4).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour(pc), expected[pc]) << pc;
  EXPECT_EQ(pc_rgb(1), 0x0000AAu);
  EXPECT_EQ(pc_rgb(6), 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(pc_rgb(14), 0xFFFF55u);
  EXPECT_EQ(colour_depth(8, false), ColourDepth::eight);
  EXPECT_EQ(colour_depth(256, false), ColourDepth::sixteen);
  EXPECT_EQ(colour_depth(256, true), ColourDepth::direct);
  EXPECT_EQ(colour_depth(0x1000000, false), ColourDepth::direct);
  EXPECT_EQ(colour_depth(-1, false), ColourDepth::none);
}

TEST(TerminalColours, TheCapabilitiesValueForEachDepth) {
  struct Case {
    ColourDepth depth;
    int pc_colour;
    // Eight colours have no bright half: PC 14 is 11 among sixteen, and 11 - 8 leaves 3.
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
