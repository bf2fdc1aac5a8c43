// SPDX-License-Identifier: MIT
// The replay tool's report of the cursor: where the Console holds it.
#include <gtest/gtest.h>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

// The report's cursor line after printing `length` characters from column 1
// of row 3 and waiting for a key the script does not have.
std::string cursor_line_after(int length) {
  ReplayRun run;
  run.device = std::make_unique<HeadlessDevice>(parse_key_script(""));
  run.console = std::make_unique<Console>(*run.device);
  run.console->set_cursor(3, 1);
  run.console->print_text(Text(static_cast<std::size_t>(length), '9'), LineEnd::stay);
  try {
    run.console->wait_for_key();
  } catch (const ScriptUsedUp&) {
  }
  const std::string report = replay_report(run);
  const auto at = report.find("cursor: ");
  return report.substr(at, report.find('\n', at) - at);
}

TEST(ReplayReport, TheCursorBehindAFullRowIsInColumn81) {
  // A full row leaves the wrap pending: the Console stands at column 81,
  // which the display shows in column 80.
  EXPECT_EQ(cursor_line_after(80), "cursor: row 3, column 81, hidden");
  EXPECT_EQ(cursor_line_after(79), "cursor: row 3, column 80, hidden");
  EXPECT_EQ(cursor_line_after(81), "cursor: row 4, column 2, hidden");
}

}  // namespace
}  // namespace vx::testing
