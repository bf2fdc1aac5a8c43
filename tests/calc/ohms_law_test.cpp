// SPDX-License-Identifier: MIT
// Options A to F through the whole program: the two questions, the tests of
// the entries, the result line and the key that answers it.
#include <gtest/gtest.h>

#include <ostream>

#include "option_runs.h"

namespace vx::testing {
namespace {

struct ResultCase {
  const char* script;
  const char* first_row;   // row 3: the first question and its entry
  const char* second_row;  // row 4
  const char* result_row;  // row 5
};

void PrintTo(const ResultCase& c, std::ostream* out) {
  std::ostream& os = *out;
  os << c.script;
}

class OhmsLawResult : public ::testing::TestWithParam<ResultCase> {};

// The result line ends with a new line: the cursor waits at the start of the
// row below it, and the program waits for the key.
TEST_P(OhmsLawResult, ShowsTheQuestionsAndTheResult) {
  const ResultCase& c = GetParam();
  const ReplayRun run = replay(c.script);
  ASSERT_FALSE(run.end);
  EXPECT_EQ(shown_row(run, 2), "");
  EXPECT_EQ(shown_row(run, 3), c.first_row);
  EXPECT_EQ(shown_row(run, 4), c.second_row);
  EXPECT_EQ(row_text(run.device->display(), 5),
            std::string(c.result_row) + std::string(80 - std::string(c.result_row).size(), ' '));
  EXPECT_EQ(shown_row(run, 6), "");
  EXPECT_EQ(run.device->cursor().row, 6);
  EXPECT_EQ(run.device->cursor().column, 1);
  EXPECT_EQ(run.device->bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OhmsLawResult,
    ::testing::Values(
        ResultCase{"a2<Enter>10<Enter>", "What is the value of the current (Ampere)=? 2",
                   "What is the value of the voltage (Volts) =? 10",
                   "The restistor value in Ohm is = 5 "},
        // Only A lets a negative first entry through.
        ResultCase{"a-2<Enter>10<Enter>", "What is the value of the current (Ampere)=? -2",
                   "What is the value of the voltage (Volts) =? 10",
                   "The restistor value in Ohm is =-5 "},
        ResultCase{"b10<Enter>5<Enter>", "What is the value of the resistor (Ohm)   =? 10",
                   "What is the value of the voltage  (Volts) =? 5",
                   "The current in Ampere is = .5 "},
        // A negative second entry is accepted everywhere.
        ResultCase{"B5<Enter>-10<Enter>", "What is the value of the resistor (Ohm)   =? 5",
                   "What is the value of the voltage  (Volts) =? -10",
                   "The current in Ampere is =-2 "},
        ResultCase{"c5<Enter>2<Enter>", "What is the value of the resistor (Ohm)    =? 5",
                   "What is the value of the current  (Ampere) =? 2",
                   "The voltage in Volts is = 10 "},
        ResultCase{"d12<Enter>.5<Enter>", "What is the value of the voltage (Volts)  =? 12",
                   "What is the value of the current (Ampere) =? .5",
                   "The power consumption in Watts is = 6 "},
        ResultCase{"e60<Enter>12<Enter>", "What is the value of the power   (Watts) =? 60",
                   "What is the value of the voltage (Volts) =? 12",
                   "The current in Ampere is = 5 "},
        ResultCase{"f60<Enter>5<Enter>", "What is the value of the power   (Watts)  =? 60",
                   "What is the value of the current (Ampere) =? 5",
                   "The voltage in Volts is = 12 "},
        ResultCase{"a3<Enter>2<Enter>", "What is the value of the current (Ampere)=? 3",
                   "What is the value of the voltage (Volts) =? 2",
                   "The restistor value in Ohm is = .6666666666666666 "}));

// A first entry that fails its test ends the option before the second
// question: straight back to the menu, without a word or a bell.
TEST(OhmsLaw, FirstEntryFailingItsTestReturnsSilently) {
  for (const char* script :
       {"a0<Enter>", "a<Enter>", "b0<Enter>", "b-5<Enter>", "c<Enter>", "c-1<Enter>", "d0<Enter>",
        "d-12<Enter>", "e0<Enter>", "e-60<Enter>", "f<Enter>", "f-.5<Enter>"}) {
    const ReplayRun run = replay(script);
    EXPECT_TRUE(waits_at_menu(run)) << script;
    EXPECT_EQ(run.device->bells(), 0) << script;
  }
}

// A second entry of exactly 0 is refused, even where the result would be 0.
TEST(OhmsLaw, ZeroSecondEntryIsRejected) {
  for (const char* script :
       {"a2<Enter>0<Enter>", "a-2<Enter><Enter>", "b5<Enter>0<Enter>", "c5<Enter>0<Enter>",
        "d12<Enter><Enter>", "e60<Enter>0<Enter>", "f60<Enter>-0<Enter>"}) {
    const ReplayRun run = replay(script);
    ASSERT_FALSE(run.end) << script;
    EXPECT_EQ(shown_row(run, 5), "Not a valid value!") << script;
    EXPECT_EQ(run.device->cursor().row, 6) << script;
    EXPECT_EQ(run.device->cursor().column, 1) << script;
    EXPECT_EQ(run.device->bells(), 1) << script;
    // The key that ends the wait goes to the menu's flush; the next one selects.
    const ReplayRun after = replay(std::string(script) + "zc");
    EXPECT_EQ(header_row(after), "You selected option: C= Calculate VOLTAGE IN VOLTS") << script;
  }
}

TEST(OhmsLaw, KeyAfterTheResultIsConsumed) {
  EXPECT_TRUE(waits_at_menu(replay("b10<Enter>5<Enter>d")));
  // Typed ahead: the first answers the result, the flush takes the second, the
  // third is the selection.
  const ReplayRun run = replay("b10<Enter>5<Enter><ahead>zyd</ahead>");
  EXPECT_EQ(header_row(run), "You selected option: D= Calculate POWER IN WATTS");
}

// A bad entry is asked again by the entry itself; the option sees the number
// it finally gets.
TEST(OhmsLaw, TextThatIsNoNumberIsAskedAgain) {
  const ReplayRun run = replay("e60W<Enter>60<Enter>12<Enter>");
  EXPECT_EQ(shown_row(run, 3), "What is the value of the power   (Watts) =? 60W");
  EXPECT_EQ(shown_row(run, 5), "Redo from start");
  EXPECT_EQ(shown_row(run, 6), "What is the value of the power   (Watts) =? 60");
  EXPECT_EQ(shown_row(run, 8), "The current in Ampere is = 5");
}

// A result beyond the double range ends the program where it is printed,
// behind its label.
TEST(OhmsLaw, ResultBeyondTheDoubleRangeEndsTheProgram) {
  struct Case {
    const char* script;
    const char* label;
  };
  for (const Case& c : {Case{"a1e-300<Enter>1e300<Enter>", "The restistor value in Ohm is ="},
                        Case{"c1e200<Enter>-1e200<Enter>", "The voltage in Volts is ="},
                        Case{"d1e200<Enter>1e200<Enter>", "The power consumption in Watts is ="},
                        Case{"e1e300<Enter>1e-300<Enter>", "The current in Ampere is ="}}) {
    EXPECT_EQ(shown_row(replay(c.script), 5), c.label) << c.script;
    expect_fatal_error(c.script, 6, "Overflow", "ohms_law.cpp");
  }
}

// A tiny result underflows to 0 without a fault.
TEST(OhmsLaw, ResultBelowTheDoubleRangeIsZero) {
  EXPECT_EQ(shown_row(replay("d1e-200<Enter>1e-200<Enter>"), 5),
            "The power consumption in Watts is = 0");
}

}  // namespace
}  // namespace vx::testing
