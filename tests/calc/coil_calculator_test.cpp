// SPDX-License-Identifier: MIT
// The coil calculator (option R): its results, its ways out, the restart that
// follows each of them, and the arithmetic that ends the program.
#include <gtest/gtest.h>

#include <string>

#include "calc/coil_calculator.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

// Mode 1 asks millimetres (1) or inches (2), then diameter, turns, length;
// mode 2 asks inductance, diameter, length.
std::string millimetres(const std::string& d, const std::string& n, const std::string& l) {
  return "r11" + d + "<Enter>" + n + "<Enter>" + l + "<Enter>";
}
std::string inches(const std::string& d, const std::string& n, const std::string& l) {
  return "r12" + d + "<Enter>" + n + "<Enter>" + l + "<Enter>";
}
std::string turns(const std::string& L, const std::string& d, const std::string& l) {
  return "r2" + L + "<Enter>" + d + "<Enter>" + l + "<Enter>";
}

constexpr int inductance_row = 15;
constexpr int turns_row = 12;

struct ResultCase {
  const char* name;
  std::string script;
  int row;
  const char* shown;
};

class CoilResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(CoilResult, ShowsTheSingleAndWaitsForAKey) {
  const ResultCase& c = GetParam();
  const ReplayRun r = replay(c.script);
  EXPECT_FALSE(r.end);
  EXPECT_EQ(shown_row(r, c.row), c.shown);
  EXPECT_EQ(shown_row(r, c.row + 1), "");
  EXPECT_EQ(r.device->cursor().row, c.row + 1);
  EXPECT_EQ(r.device->cursor().column, 1);
  EXPECT_EQ(r.device->bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CoilResult,
    ::testing::Values(
        ResultCase{"Mm58", millimetres("25.4", "58", "25.4"), inductance_row, "L(uH)= 58"},
        ResultCase{"Inch58", inches("1", "58", "1"), inductance_row, "L(uH)= 58"},
        ResultCase{"Turns58", turns("58", "25.4", "25.4"), turns_row, "Number of turns= 58"},
        ResultCase{"Mm10By20", millimetres("10", "20", "20"), inductance_row, "L(uH)= 1.606942"},
        ResultCase{"TurnsBack", turns("1.606942", "10", "20"), turns_row, "Number of turns= 20"},
        ResultCase{"Inch10Turns", inches("1", "10", "1"), inductance_row, "L(uH)= 1.724138"},
        // A length of 0 leaves 18 times the diameter as the denominator.
        ResultCase{"MmLength0", millimetres("10", "10", "0"), inductance_row, "L(uH)= 2.187227"},
        ResultCase{"TurnsLength0", turns("5", "10", "0"), turns_row, "Number of turns= 15.11952"},
        // A negative diameter squares to a positive numerator but lowers the
        // denominator, below 0 once 18 times it outweighs 40 times the length.
        ResultCase{"MmNegative", millimetres("-10", "10", "1"), inductance_row, "L(uH)=-2.812148"},
        ResultCase{"InchNegative", inches("-1", "10", "1"), inductance_row, "L(uH)= 4.545455"},
        ResultCase{"NegativeTurns", millimetres("10", "-20", "20"), inductance_row,
                   "L(uH)= 1.606942"},
        ResultCase{"TurnsNegative", turns("-1", "-10", "1"), turns_row,
                   "Number of turns=-5.963221"},
        // The last digit tells 25.4 as a single (2.993484, 12.13754) from
        // 25.4 as a double (2.993483, 12.13755), and the numerator,
        // denominator and S stored as singles (3.590822, 8.69687) from kept
        // wide (3.590823, 8.696871).
        ResultCase{"MmSingleDivisor", millimetres("10", "21", "10"), inductance_row,
                   "L(uH)= 2.993484"},
        ResultCase{"MmStoredTerms", millimetres("10", "23", "10"), inductance_row,
                   "L(uH)= 3.590822"},
        ResultCase{"TurnsSingleDivisor", turns("1", "10", "10"), turns_row,
                   "Number of turns= 12.13754"},
        ResultCase{"TurnsStoredS", turns("1", "15", "10"), turns_row, "Number of turns= 8.69687"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Coil, RunKeepsItsSinglesUntilTheRestart) {
  ReplayRun mm = replay(millimetres("25.4", "58", "25.4"));
  EXPECT_EQ(mm.values->coil, (CoilValues{25.4f, 58, 25.4f, 58, 0, 25.4f}));
  EXPECT_EQ(mm.values->menu.choice_key, "1");  // the unit key, in the menu's text

  ReplayRun in = replay(inches("1", "58", "1"));
  EXPECT_EQ(in.values->coil, (CoilValues{1, 58, 1, 58, 1, 1}));
  EXPECT_EQ(in.values->menu.choice_key, "2");

  // No unit question: the flag is the 0 of the restart, so millimetres.
  ReplayRun t = replay(turns("58", "25.4", "25.4"));
  EXPECT_EQ(t.values->coil, (CoilValues{25.4f, 58, 25.4f, 58, 0, 25.4f}));
  EXPECT_EQ(t.values->menu.choice_key, "2");
}

struct WayOut {
  const char* name;
  std::string script;
};

class CoilWayOut : public ::testing::TestWithParam<WayOut> {};

// Every return restarts the program: the menu exactly as at launch, every
// value cleared (the ratio table filled again), no message, no bell. The key
// that ended the run does not select anything; the next key does.
TEST_P(CoilWayOut, RestartsTheProgram) {
  const ReplayRun launch = replay("");
  const WayOut& w = GetParam();
  const ReplayRun r = replay(w.script);
  ASSERT_FALSE(r.end);
  EXPECT_EQ(r.device->display(), launch.device->display());
  EXPECT_EQ(r.device->cursor(), launch.device->cursor());
  EXPECT_EQ(*r.values, *launch.values);
  EXPECT_EQ(r.device->bells(), 0);

  const ReplayRun next = replay(w.script + "b");
  EXPECT_EQ(next.values->menu.option_title.substr(0, 18), " current in Ampere");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CoilWayOut,
    ::testing::Values(
        WayOut{"Mode0", "r0"}, WayOut{"Mode3", "r3"}, WayOut{"Mode9", "r9"},
        WayOut{"ModeLetter", "rx"}, WayOut{"ModeMinus", "r-"}, WayOut{"ModeEsc", "r<Esc>"},
        WayOut{"ModeArrow", "r<Up>"}, WayOut{"ModeF1", "r<F1>"}, WayOut{"ModeEnter", "r<Enter>"},
        WayOut{"ModeBreak", "r<Break>"}, WayOut{"Unit0", "r10"}, WayOut{"Unit3", "r13"},
        WayOut{"UnitLetter", "r1m"}, WayOut{"UnitEsc", "r1<Esc>"}, WayOut{"UnitArrow", "r1<Right>"},
        WayOut{"UnitBreak", "r1<Break>"}, WayOut{"MmDiameterEnter", "r11<Enter>"},
        WayOut{"InchDiameterEnter", "r12<Enter>"}, WayOut{"DiameterZero", "r11 0.0 <Enter>"},
        WayOut{"InductanceEnter", "r2<Enter>"}, WayOut{"InductanceZero", "r2-0<Enter>"},
        // After a result the key that ends the wait goes to the flush, even
        // a key that would end the program at the menu.
        WayOut{"AfterInductance", millimetres("10", "20", "20") + "a"},
        WayOut{"AfterInductanceEsc", millimetres("10", "20", "20") + "<Esc>"},
        WayOut{"AfterTurnsX", turns("58", "25.4", "25.4") + "x"},
        WayOut{"AfterTurnsArrow", turns("58", "25.4", "25.4") + "<Down>"},
        // Shift alone ends the wait and queues nothing for the flush.
        WayOut{"AfterTurnsShift", turns("58", "25.4", "25.4") + "<Shift>"}),
    [](const auto& p) { return std::string(p.param.name); });

// The restart clears what other options left behind as well: the decibel
// screen's values stay set after it returns to the menu, until R returns.
TEST(Coil, RestartClearsTheValuesOfEveryOption) {
  const ReplayRun launch = replay("");
  const std::string decibels = "qv3<Enter>a<Esc>";
  const ReplayRun before = replay(decibels + "r");
  EXPECT_NE(before.values->decibel, launch.values->decibel);
  EXPECT_EQ(before.values->menu.option_title, " Coils                     ");

  const ReplayRun r = replay(decibels + millimetres("10", "20", "20") + "a");
  ASSERT_FALSE(r.end);
  EXPECT_EQ(*r.values, *launch.values);
  EXPECT_EQ(r.device->display(), launch.device->display());
}

// A key counts as the number it reads as: only the digits 1 and 2 go on, at
// the sub-menu and at the unit question; every other code returns.
TEST(Coil, EveryOtherCharacterReturnsAtBothKeys) {
  const ReplayRun launch = replay("");
  for (int code = 1; code <= 255; ++code) {
    if (code == '1' || code == '2') continue;
    const std::string key = "<code:" + std::to_string(code) + ">";
    for (const std::string& script : {"r" + key, "r1" + key}) {
      const ReplayRun r = replay(script);
      ASSERT_FALSE(r.end) << script;
      EXPECT_EQ(r.device->display(), launch.device->display()) << script;
    }
  }
}

TEST(Coil, KeyThatEndsTheWaitStaysQueuedForTheFlush) {
  // The wait leaves a in the queue; the restarted menu's flush removes it
  // and b, typed after it, is the selection.
  const ReplayRun r = replay(millimetres("10", "20", "20") + "a<ahead>b</ahead>");
  EXPECT_EQ(r.values->menu.option_title.substr(0, 18), " current in Ampere");
  const ReplayRun t = replay(turns("58", "25.4", "25.4") + "a<ahead>b</ahead>");
  EXPECT_EQ(t.values->menu.option_title.substr(0, 18), " current in Ampere");
}

TEST(Coil, FunctionKeyLegendOutlivesTheRestart) {
  const ReplayRun launch = replay("");
  const ReplayRun r = replay("r11<C-t><Enter>");
  ASSERT_FALSE(r.end);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(shown_row(r, row), shown_row(launch, row)) << row;
  const std::string legend =
      "1       2       3       4       5       6       7       8       9       10";
  EXPECT_EQ(shown_row(r, 25), legend);
  EXPECT_EQ(*r.values, *launch.values);

  // The farewell's clear draws it too, in the farewell's colours.
  const ReplayRun end = replay("r11<C-t><Enter><Esc>");
  ASSERT_TRUE(end.end);
  EXPECT_EQ(end.end->ending, Ending::normal);
  EXPECT_EQ(shown_row(end, 1), "Thanks for using VoltAmperix 1.1...");
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(shown_row(end, row), "") << row;
  EXPECT_EQ(shown_row(end, 25), legend);
  EXPECT_EQ(end.device->display().at(25, 1), (Cell{'1', 7, 0, false}));
}

struct FaultCase {
  const char* name;
  std::string script;
  int row;  // the report line: the row below the empty row under the last entry
  const char* message;
};

class CoilFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CoilFault, EndsTheProgramWithTheReport) {
  const FaultCase& c = GetParam();
  const ReplayRun r = replay(c.script + "a");
  ASSERT_TRUE(r.end);
  EXPECT_EQ(r.end->ending, Ending::error_report);
  EXPECT_EQ(r.end->status, 0);
  EXPECT_EQ(shown_row(r, c.row - 1), "");
  const std::string report = shown_row(r, c.row);
  const std::string head = std::string(c.message) + " in module VOLTAMX1 at address ";
  EXPECT_EQ(report.substr(0, head.size()), head);
  EXPECT_EQ(report.size(), head.size() + 9);  // the place, SSSS:OOOO
  EXPECT_EQ(shown_row(r, c.row + 2), "Hit any key to return to system");
  // No result line was printed before the report.
  for (int row = 1; row < c.row; ++row) {
    EXPECT_EQ(shown_row(r, row).find("L(uH)="), std::string::npos);
    EXPECT_EQ(shown_row(r, row).find("Number of turns="), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, CoilFault,
    ::testing::Values(
        // 18 times -40 cancels 40 times 18.
        FaultCase{"ZeroDenominator", millimetres("-40", "1", "18"), 15, "Division by zero"},
        FaultCase{"ZeroByZero", millimetres("-40", "0", "18"), 15, "Overflow"},
        FaultCase{"TurnsZeroDiameter", turns("1", "0", "10"), 12, "Division by zero"},
        FaultCase{"TurnsNegativeS", turns("-1", "10", "10"), 12, "Overflow"},
        FaultCase{"NumeratorBeyondSingle", inches("1e20", "1e20", "1"), 15, "Overflow"},
        FaultCase{"InductanceBeyondSingle", inches("1e-30", "1e35", "0"), 15, "Overflow"},
        FaultCase{"TurnsBeyondSingle", turns("1e30", "1e-38", "1"), 12, "Overflow"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vx::testing
