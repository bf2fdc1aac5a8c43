// SPDX-License-Identifier: MIT
#pragma once

// Whole-program runs of an option on the headless device, and the checks
// that the option tests share: back at the menu, the report of a fatal error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/fault.h"
#include "support/console_fixture.h"

namespace vx::testing {

// True when the run waits at the menu as drawn at launch (the glyphs; the
// blanks keep the colours the option left): the option has ended and the
// menu took no selection after it.
inline ::testing::AssertionResult waits_at_menu(const ReplayRun& run) {
  static const ReplayRun launch = replay("");
  if (run.end) return ::testing::AssertionFailure() << "the program ended";
  for (int r = 1; r <= 25; ++r)
    if (shown_row(run, r) != shown_row(launch, r))
      return ::testing::AssertionFailure() << "row " << r << " is [" << shown_row(run, r) << "]";
  if (!run.values->menu.choice_key.empty())
    return ::testing::AssertionFailure() << "a key was taken: " << run.values->menu.choice_key;
  return ::testing::AssertionSuccess();
}

// The header an option's run starts with.
inline std::string header_row(const ReplayRun& run) {
  return shown_row(run, 1);
}

// The report line of a fatal error raised in the named source file: the
// message, the module, and a place whose first half is the file's.
inline ::testing::AssertionResult is_report(const std::string& row, std::string_view message,
                                            const char* file) {
  char segment[5];
  std::snprintf(segment, sizeof segment, "%04X", CodePlace::of(SourceSite{file, 1}).segment);
  const std::string head = std::string(message) + " in module VOLTAMX1 at address " + segment + ":";
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (row.size() == head.size() + 4 && row.compare(0, head.size(), head) == 0 &&
      std::all_of(row.begin() + static_cast<std::ptrdiff_t>(head.size()), row.end(), hex))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "[" << row << "] is not the report of " << message
                                       << " from " << file << " (" << segment << ")";
}

// A fatal error's screen: the report on `row`, the row below it empty, the
// final prompt below that, and the program ended by the one key after it.
inline void expect_fatal_error(std::string_view script, int row, std::string_view message,
                               const char* file) {
  const ReplayRun run = replay(std::string(script) + "z");
  ASSERT_TRUE(run.end) << script;
  EXPECT_EQ(run.end->ending, Ending::error_report) << script;
  EXPECT_EQ(run.end->status, 0);
  EXPECT_TRUE(is_report(shown_row(run, row), message, file)) << script;
  EXPECT_EQ(shown_row(run, row + 1), "") << script;
  EXPECT_EQ(shown_row(run, row + 2), "Hit any key to return to system") << script;
}

}  // namespace vx::testing
