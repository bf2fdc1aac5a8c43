// SPDX-License-Identifier: MIT
// The key queue: what polls and reads deliver, which entries they skip, and
// which presses end a wait.
#include <gtest/gtest.h>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

using Keyboard = ConsoleFixture;

Text extended(std::uint8_t scan) {
  return Text{'\0', static_cast<char>(scan)};
}

TEST_F(Keyboard, PollOnAnEmptyQueueReturnsAtOnce) {
  keys("<Up>");  // pressed later, while the program waits: not yet in the queue
  EXPECT_EQ(console->poll_key(), "");
  EXPECT_EQ(device->steps_left(), 1u);
}

struct PollCase {
  const char* script;  // all typed ahead
  std::vector<Text> polls;
};

class PollTest : public ConsoleFixture, public ::testing::WithParamInterface<PollCase> {};

TEST_P(PollTest, DeliversAndSkips) {
  keys(std::string("<ahead>") + GetParam().script + "</ahead>");
  for (const Text& expected : GetParam().polls) EXPECT_EQ(console->poll_key(), expected);
  EXPECT_EQ(console->poll_key(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PollTest,
    ::testing::Values(PollCase{"<Up>", {extended(72)}}, PollCase{"<Enter>", {"\r"}},
                      PollCase{"a<F1><F12>", {"a", extended(59), extended(134)}},
                      PollCase{"<A-x><A-1><S-Tab><C-Home>",
                               {extended(45), extended(120), extended(15), extended(119)}},
                      // Break entries and keys missing from the key table are skipped.
                      PollCase{"<Break>x", {"x"}},
                      PollCase{"<C-Up><A-Enter><A-Esc><A-,><A-Left><C-Down>b", {"b"}},
                      PollCase{"<Shift><Ctrl>c", {"c"}}, PollCase{"<C-c>", {"\x03"}}));

TEST_F(Keyboard, ReadCharDropsTheScanCode) {
  keys("<ahead><F1><Break><C-Up>q</ahead>");
  EXPECT_EQ(console->read_char(), Text(1, '\0'));
  EXPECT_EQ(console->read_char(), Text(1, '\0'));  // the break entry
  EXPECT_EQ(console->read_char(), "q");            // Ctrl+Up was skipped
  EXPECT_EQ(console->poll_key(), "");
}

TEST_F(Keyboard, ReadCharWaitsForAKey) {
  keys("<Shift><tick:50>z");
  EXPECT_EQ(console->read_char(), "z");
  EXPECT_EQ(device->now(), 50);
}

TEST_F(Keyboard, WaitIsEndedOnlyByANewPress) {
  keys("<ahead>a</ahead>b");
  console->wait_for_key();
  EXPECT_EQ(console->poll_key(), "a");  // the older key comes first
  EXPECT_EQ(console->poll_key(), "b");
}

TEST_F(Keyboard, ModifierAloneEndsAWaitWithNothingQueued) {
  keys("<Ctrl>x");
  console->wait_for_key();
  EXPECT_EQ(console->poll_key(), "");
  EXPECT_EQ(device->steps_left(), 1u);
}

TEST_F(Keyboard, BreakEndsAWaitAndStaysQueued) {
  keys("<Break>");
  console->wait_for_key();
  EXPECT_EQ(console->read_char(), Text(1, '\0'));
}

TEST_F(Keyboard, LimitedWaitRunsOutAfter36Ticks) {
  keys("<tick:35><tick>x");
  console->wait_for_key(2);
  EXPECT_EQ(device->now(), 36);
  EXPECT_EQ(console->poll_key(), "");
  EXPECT_EQ(device->steps_left(), 1u);  // the x was not pressed yet
}

TEST_F(Keyboard, LimitedWaitSplitsALongerPause) {
  keys("<tick:40>");
  console->wait_for_key(2);
  EXPECT_EQ(device->now(), 36);
  // The four ticks left of the pause pass, then the script is used up.
  EXPECT_THROW(console->wait_for_key(2), ScriptUsedUp);
  EXPECT_EQ(device->now(), 40);
}

TEST_F(Keyboard, KeyBeforeTheLimitEndsTheWaitAndStays) {
  keys("<tick:10>k<tick:30>");
  console->wait_for_key(2);
  EXPECT_EQ(device->now(), 10);
  EXPECT_EQ(console->poll_key(), "k");
}

TEST_F(Keyboard, TakeKeySleepsUntilAPollWouldDeliver) {
  keys("<Break><C-Up><Shift>m");
  EXPECT_EQ(console->take_key(), "m");
}

TEST_F(Keyboard, DiscardDropsQueuedAndTypedAheadKeys) {
  keys("<ahead>12</ahead>3<ahead>45</ahead>6");
  console->wait_for_key();  // 1 and 2 queued, 3 pressed
  console->discard_keys();  // 1, 2, 3 and the typed-ahead 4 and 5 go
  EXPECT_EQ(console->read_char(), "6");
}

TEST_F(Keyboard, AWaitWithTheScriptUsedUpStopsTheRun) {
  keys("");
  EXPECT_THROW(console->wait_for_key(), ScriptUsedUp);
}

}  // namespace
}  // namespace vx::testing
