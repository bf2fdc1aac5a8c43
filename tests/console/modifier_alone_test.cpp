// SPDX-License-Identifier: MIT
#include "console/modifier_alone.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vx {
namespace {

// Each script is a run of events: 'd' modifier down, 'u' modifier up, 'k'
// another key down, 'f' the focus lost. The expected string has a '1' for
// each release that counts as a press alone and a '0' for each that does not.
struct Case {
  std::string_view events;
  std::string_view releases;
};

TEST(ModifierAlone, CountsOnlyAtAReleaseWithNothingBetween) {
  const Case cases[] = {
      {"du", "1"},      // Ctrl tapped
      {"dku", "0"},     // Ctrl+C
      {"ddkuu", "00"},  // Ctrl+Shift+V
      {"dduu", "01"},   // Ctrl and Shift together, both released
      {"dkudu", "01"},  // a chord, then a tap
      {"dfu", "0"},     // Alt+Tab: the release lands elsewhere
      {"u", "0"},       // a release whose press went to another window
      {"kdu", "1"},     // a key before the modifier does not matter
      {"dudu", "11"},
  };
  for (const Case& c : cases) {
    ModifierAlone m;
    std::string got;
    for (char e : c.events) {
      if (e == 'd') m.modifier_down();
      if (e == 'k') m.other_key_down();
      if (e == 'f') m.focus_lost();
      if (e == 'u') got += m.modifier_up() ? '1' : '0';
    }
    EXPECT_EQ(got, c.releases) << c.events;
  }
}

}  // namespace
}  // namespace vx
