// SPDX-License-Identifier: MIT
// How options K to P end: the silent return for an entry not above 0, and the
// plain wait after the result, whose key the menu's flush takes.
#include <gtest/gtest.h>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

constexpr const char* menu_title = "                         VOLTAMPERIX 1.1";
constexpr const char* coil_header = "You selected option: L= Calculate RESISTANCE OF A COIL";
constexpr const char* high_pass_header = "You selected option: M= Calculate HIGH PASS FILTER FREQ.";

class SilentReturn : public ::testing::TestWithParam<const char*> {};

// The option ends at once, without a message, a bell or a key: the menu is
// drawn again and the very next key is its selection.
TEST_P(SilentReturn, GoesStraightBackToTheMenu) {
  const std::string keys = GetParam();
  const ReplayRun at_menu = replay(keys);
  EXPECT_EQ(shown_row(at_menu, 1), menu_title);
  EXPECT_EQ(at_menu.device->bells(), 0);
  EXPECT_FALSE(at_menu.end.has_value());
  const ReplayRun next = replay(keys + "l");
  EXPECT_EQ(shown_row(next, 1), coil_header);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SilentReturn,
    ::testing::Values("k0<Enter>", "k-1<Enter>", "k<Enter>", "k1000<Enter>0<Enter>",
                      "k1000<Enter>-5<Enter>",  //
                      "l0<Enter>", "l-.001<Enter>", "l100<Enter><Enter>",
                      // The integer entries round first: .4 is 0.
                      "m0<Enter>", "m-5<Enter>", "m.4<Enter>", "m<Enter>", "m1000<Enter>0<Enter>",
                      "n<Enter>", "n-32768<Enter>", "n1000<Enter>.4<Enter>",
                      // A frequency of 0 returns before the impedance could overflow.
                      "o0<Enter>", "o-3<Enter>", "o1<Enter>0<Enter>", "o1000<Enter>.4<Enter>",
                      "p0<Enter>", "p<Enter>", "p1000<Enter>-1<Enter>", "p1000<Enter>.4<Enter>"));

class WaitAfterResult : public ::testing::TestWithParam<const char*> {};

// The key pressed at the result ends the wait and stays queued; the menu's
// one-key flush removes it, so it selects nothing.
TEST_P(WaitAfterResult, KeyEndingItDoesNotSelect) {
  const std::string keys = GetParam();
  const ReplayRun run = replay(keys + "m");
  EXPECT_EQ(shown_row(run, 1), menu_title);
  EXPECT_FALSE(run.end.has_value());
  EXPECT_EQ(run.device->steps_left(), 0u);
}

// A key already queued when the wait begins does not end it; the flush then
// removes that older key and the new one is the selection.
TEST_P(WaitAfterResult, KeyTypedAheadDoesNotEndIt) {
  const std::string keys = GetParam();
  const ReplayRun waiting = replay(keys + "<ahead>l</ahead>");
  EXPECT_NE(shown_row(waiting, 1), menu_title);
  EXPECT_FALSE(waiting.end.has_value());
  const ReplayRun run = replay(keys + "<ahead>l</ahead>m");
  EXPECT_EQ(shown_row(run, 1), high_pass_header);
}

// Shift alone ends the wait and queues nothing: the flush finds nothing, and
// the next key is the selection.
TEST_P(WaitAfterResult, ShiftAloneEndsItAndLeavesNothing) {
  const std::string keys = GetParam();
  const ReplayRun run = replay(keys + "<Shift>m");
  EXPECT_EQ(shown_row(run, 1), high_pass_header);
}

INSTANTIATE_TEST_SUITE_P(Options, WaitAfterResult,
                         ::testing::Values("k1000<Enter>1000<Enter>", "l100<Enter>1000<Enter>",
                                           "m1000<Enter>1000<Enter>", "n1000<Enter>1000<Enter>",
                                           "o1000<Enter>1000<Enter>", "p1000<Enter>100<Enter>"));

}  // namespace
}  // namespace vx::testing
