// SPDX-License-Identifier: MIT
// Texts from outside the program as its messages quote them.
#include "console/outside_text.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/padding.h"

namespace vx {
namespace {

TEST(QuotedOutside, IsEscapedAndCutWithoutSplittingACharacterOrAnEscape) {
  struct Case {
    std::string bytes;
    std::size_t longest;
    std::string shown;
  };
  for (const Case& c : {
           Case{"xterm", 200, "xterm"},
           Case{"\x1b]2;PWNED\a\x1b[2J", 200, "\\x1b]2;PWNED\\x07\\x1b[2J"},
           Case{std::string(300, 'a'), 200, std::string(200, 'a') + "..."},
           Case{"ab\x1b", 5, "ab..."},    // the escape would not fit whole
           Case{"ab\x1b", 6, "ab\\x1b"},  // exactly fits
           Case{"a\xe2\x82\xac\xe2\x82\xac", 4, "a\xe2\x82\xac..."},  // never half a euro sign
           Case{"", 0, ""},
       })
    EXPECT_EQ(quoted_outside(c.bytes, c.longest), c.shown) << escaped(c.bytes);
}

TEST(WithoutPadding, LeavesOutEveryDelayAndNothingElse) {
  struct Case {
    std::string capability, sent;
  };
  for (const Case& c : {
           Case{"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
           Case{"$<5>\x1b"
                "8$<2>",
                "\x1b"
                "8"},
           Case{"\x1b[%i%p1%d;%p2%dH$<5*/>", "\x1b[%i%p1%d;%p2%dH"},
           Case{"\x1b[m$<1.5>x", "\x1b[mx"},
           Case{"costs $<5 dollars", "costs $<5 dollars"},  // no closing >
           Case{"$<>", "$<>"},                              // no delay in it
           Case{"$$<3>", "$"},
       })
    EXPECT_EQ(without_padding(c.capability), c.sent) << escaped(c.capability);
}

}  // namespace
}  // namespace vx
