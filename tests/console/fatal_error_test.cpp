// SPDX-License-Identifier: MIT
// The error and break reports and the final wait: where the rows land, the
// scrolling of the whole screen, which key ends the wait, how the program ends.
#include "console/fatal_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

const std::string prompt = "Hit any key to return to system";
const std::string report_line = "Division by zero in module VOLTAMX1 at address 1A2B:0042";

class Report : public ConsoleFixture {
 protected:
  // Runs a report to its end, or until it waits for a key the script lacks.
  template <typename Ending>
  void run(Ending ending) {
    try {
      ending();
    } catch (const ProgramEnded& e) {
      ended = e;
    } catch (const ScriptUsedUp&) {
    }
  }

  void division_by_zero() {
    run([&] { fatal_error(*console, ErrorKind::division_by_zero, CodePlace{0x1A2B, 0x0042}); });
  }

  // A row as the display shows it, trailing blanks removed.
  std::string shown(int r) const {
    std::string text = row_text(device->display(), r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::pair<int, int> shown_cursor() const {
    return {device->cursor().row, device->cursor().column};
  }

  std::optional<ProgramEnded> ended;
};

TEST_F(Report, ErrorAfterAnEntryLeavesARowFreeAboveAndBelowTheReport) {
  keys("x");
  console->set_cursor(7, 4);
  console->print_text("What is the value of the resistor (Ohm)   =? 0", LineEnd::new_line);
  const ScreenCells before = console->cells();
  division_by_zero();

  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 0);
  EXPECT_EQ(ended->ending, Ending::error_report);
  EXPECT_TRUE(device->finished());
  EXPECT_EQ(shown(7), "   What is the value of the resistor (Ohm)   =? 0");
  EXPECT_EQ(shown(8), "");
  EXPECT_EQ(shown(9), report_line);
  EXPECT_EQ(shown(10), "");
  EXPECT_EQ(shown(11), prompt);  // the key that ended the wait is not shown
  EXPECT_EQ(shown(12), "");
  EXPECT_EQ(shown_cursor(), std::make_pair(12, 1));
  // The report goes past the cell model.
  EXPECT_EQ(console->cells(), before);
}

TEST_F(Report, EachMessageWithItsPlace) {
  struct Case {
    ErrorKind kind;
    CodePlace place;
    const char* line;
  };
  const Case cases[] = {
      {ErrorKind::overflow, {0x0000, 0x0007}, "Overflow in module VOLTAMX1 at address 0000:0007"},
      {ErrorKind::type_mismatch,
       {0xBEEF, 0xFFFF},
       "Type mismatch in module VOLTAMX1 at address BEEF:FFFF"},
      {ErrorKind::illegal_function_call,
       {0x00AB, 0x0100},
       "Illegal function call in module VOLTAMX1 at address 00AB:0100"},
  };
  for (const Case& c : cases) {
    keys("x");
    ended.reset();
    run([&] { fatal_error(*console, c.kind, c.place); });
    ASSERT_TRUE(ended);
    EXPECT_EQ(shown(2), c.line);
  }
}

TEST_F(Report, ReportStartsBelowACursorInTheMiddleOfARow) {
  keys("x");
  console->set_cursor(5, 1);
  console->print_text("The current in Ampere is =", LineEnd::stay);
  division_by_zero();
  EXPECT_EQ(shown(5), "The current in Ampere is =");
  EXPECT_EQ(shown(6), report_line);
  EXPECT_EQ(shown(7), "");
  EXPECT_EQ(shown(8), prompt);
}

TEST_F(Report, AtTheBottomTheWholeScreenScrolls) {
  keys("x");
  for (int r = 1; r <= 25; ++r) {
    console->set_cursor(r, 1);
    console->print_text("row " + std::to_string(r) + " of the screen", LineEnd::stay);
  }
  console->set_cursor(24, 1);
  division_by_zero();
  // Three line feeds from row 25 (after the report, before the prompt and
  // after the key) moved every row up three times, row 25 included.
  for (int r = 1; r <= 21; ++r)
    EXPECT_EQ(shown(r), "row " + std::to_string(r + 3) + " of the screen");
  // The report overwrote row 25 only as far as it reached.
  EXPECT_EQ(shown(22), report_line);
  EXPECT_EQ(shown(23), "");
  EXPECT_EQ(shown(24), prompt);
  EXPECT_EQ(shown(25), "");
  EXPECT_EQ(shown_cursor(), std::make_pair(25, 1));
}

TEST_F(Report, PlainOutputKeepsTheColoursOfTheCellsItWritesInto) {
  keys("x");
  console->set_colour(14, 4);
  console->clear_screen();
  console->set_colour(15, 1);
  console->set_cursor(3, 1);
  console->print_text("abc", LineEnd::stay);  // bright white on blue in columns 1 to 3
  division_by_zero();
  const ScreenCells& d = device->display();
  EXPECT_EQ(d.at(4, 1).code, 'D');
  EXPECT_EQ(d.at(4, 1).fg, 14);
  EXPECT_EQ(d.at(4, 1).bg, 4);
  EXPECT_EQ(d.at(6, 1).fg, 14);
}

TEST_F(Report, KeysTypedBeforeThePromptDoNotEndTheWait) {
  keys("<ahead>ab<Enter></ahead>");
  division_by_zero();
  EXPECT_FALSE(ended);          // still waiting: the typed keys were dropped
  EXPECT_EQ(shown(4), prompt);  // and the prompt is what the user sees
  EXPECT_EQ(device->steps_left(), 0u);

  keys("<ahead>ab</ahead>c");
  division_by_zero();
  ASSERT_TRUE(ended);
  EXPECT_EQ(shown(4), prompt);
}

TEST_F(Report, OnlyAKeyThatLeavesSomethingToReadEndsTheFinalWait) {
  // Shift, Ctrl or Alt alone, and an extended key every read skips (Alt+Enter),
  // are presses that leave nothing to read: the wait goes on past them.
  for (const char* nothing_to_read : {"<Shift>", "<Ctrl>", "<Alt>", "<scan:28>"}) {
    keys(nothing_to_read);
    ended.reset();
    division_by_zero();
    EXPECT_FALSE(ended) << nothing_to_read;
    EXPECT_EQ(device->steps_left(), 0u) << nothing_to_read;
  }
  for (const char* to_read : {"x", "<Enter>", "<F1>", "<Break>", "<C-c>"}) {
    keys(std::string("<Shift><Alt><scan:28>") + to_read + "y");
    ended.reset();
    division_by_zero();
    ASSERT_TRUE(ended) << to_read;
    EXPECT_EQ(device->steps_left(), 1u) << to_read;  // the key after it is left alone
  }
}

TEST_F(Report, KeysAlreadyQueuedAreDroppedToo) {
  keys("<ahead>q</ahead><Up>");
  console->wait_for_key();  // q goes into the queue, the up arrow ends the wait
  division_by_zero();
  EXPECT_FALSE(ended);
}

TEST_F(Report, BreakIsWrittenFromTheEditPosition) {
  keys("<ahead>56</ahead>x");
  console->set_cursor(5, 1);
  console->print_text("What is the value of the voltage  (Volts) =? 1234", LineEnd::stay);
  // The edit position stands behind the 12; the 34 behind it is written over.
  console->place_cursor(5, 48);
  run([&] { break_end(*console); });
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->status, 0);
  EXPECT_EQ(ended->ending, Ending::break_report);
  EXPECT_EQ(shown(5), "What is the value of the voltage  (Volts) =? 12*Break*");
  EXPECT_EQ(shown(6), prompt);
  EXPECT_EQ(shown(7), "");
  EXPECT_EQ(shown_cursor(), std::make_pair(7, 1));
}

TEST_F(Report, BreakAtTheEndOfAFullRowContinuesOnTheNext) {
  keys("x");
  console->set_cursor(5, 1);
  console->print_text(std::string(80, '9'), LineEnd::stay);  // cursor behind column 80
  run([&] { break_end(*console); });
  EXPECT_EQ(shown(5), std::string(80, '9'));
  EXPECT_EQ(shown(6), "*Break*");
  EXPECT_EQ(shown(7), prompt);
}

TEST_F(Report, TheReplayToolShowsTheReportAndHowTheProgramEnded) {
  ReplayRun r;
  r.device = std::make_unique<HeadlessDevice>(parse_key_script("x"));
  r.console = std::make_unique<Console>(*r.device);
  r.console->set_cursor(2, 1);
  try {
    fatal_error(*r.console, ErrorKind::overflow, CodePlace{0x0C4F, 0x001D});
  } catch (const ProgramEnded& e) {
    r.end = e;
  }
  const std::string report = replay_report(r);
  std::string expected = std::string(80, ' ') + "\n" + std::string(80, ' ') + "\n";
  const std::string line = "Overflow in module VOLTAMX1 at address 0C4F:001D";
  expected += line + std::string(80 - line.size(), ' ') + "\n";
  expected += std::string(80, ' ') + "\n";
  expected += prompt + std::string(80 - prompt.size(), ' ') + "\n";
  for (int row = 6; row <= 25; ++row) expected += std::string(80, ' ') + "\n";
  expected +=
      "cursor: row 6, column 1, underline\n"
      "bells: 0\n"
      "program: ended after an error report, exit status 0\n";
  EXPECT_EQ(report, expected);
}

}  // namespace
}  // namespace vx::testing
