// SPDX-License-Identifier: MIT
// The replay tool's picture of the screen.
#include <gtest/gtest.h>

#include "headless/screen_svg.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

using ScreenPicture = ConsoleFixture;

TEST_F(ScreenPicture, DrawsGlyphsInTheirColoursOnTheGrid) {
  console->set_colour(14, 1);
  console->clear_screen();
  console->print_text(Text{'a', '<', '&', '\x14'}, LineEnd::stay);
  console->set_colour(0, 15);
  console->set_cursor(3, 5);
  console->print_text(cp437("╔═"), LineEnd::stay);
  const std::string svg = screen_svg(console->cells(), {3, 7, CursorShape::underline});
  EXPECT_NE(svg.find("<text x=\"0 10 20 30\" y=\"14\" fill=\"#FFFF55\">a&lt;&amp;¶</text>"),
            std::string::npos)
      << svg.substr(0, 600);
  EXPECT_NE(svg.find("fill=\"#000000\">╔═</text>"), std::string::npos);
  // Row 3 has the blue background, then light grey under the box, then blue.
  EXPECT_NE(svg.find("<rect x=\"40\" y=\"38\" width=\"20\" height=\"19\" fill=\"#AAAAAA\"/>"),
            std::string::npos);
  // The cursor underlines its cell.
  EXPECT_NE(svg.find("<rect x=\"60\" y=\"55\" width=\"10\" height=\"2\""), std::string::npos);
}

}  // namespace
}  // namespace vx::testing
