// SPDX-License-Identifier: MIT
// The endings options share: which key each one leaves for the menu's flush.
#include <gtest/gtest.h>

#include "calc/option_endings.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

using OptionEndings = ConsoleFixture;

TEST_F(OptionEndings, RejectEntryWarnsAndLeavesTheKeyQueued) {
  // A key typed before the message does not end the wait; the next press does.
  keys("<ahead>a</ahead>b");
  console->place_cursor(4, 1);
  reject_entry(*console);
  EXPECT_EQ(row(4), "Not a valid value!");
  EXPECT_EQ(cursor(), std::make_pair(5, 1));
  EXPECT_EQ(device->bells(), 1);
  EXPECT_EQ(console->poll_key(), "a");
  EXPECT_EQ(console->poll_key(), "b");
}

TEST_F(OptionEndings, RejectEntryEndsOnAModifierAlone) {
  keys("<Shift>");
  reject_entry(*console);
  EXPECT_EQ(device->steps_left(), 0u);
  EXPECT_EQ(console->poll_key(), "");
}

TEST_F(OptionEndings, AwaitKeyConsumesTheFirstKeyOnly) {
  keys("<ahead>ab</ahead>");
  await_key(*console);
  EXPECT_EQ(console->poll_key(), "b");
}

TEST_F(OptionEndings, AwaitKeyWaitsPastWhatDeliversNoKey) {
  // Shift alone queues nothing and a break entry is skipped by the poll:
  // neither answers a result.
  keys("<Shift><Break>c");
  await_key(*console);
  EXPECT_EQ(device->steps_left(), 0u);
  EXPECT_EQ(console->poll_key(), "");
  EXPECT_EQ(device->bells(), 0);
}

}  // namespace
}  // namespace vx::testing
