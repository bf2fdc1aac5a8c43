// SPDX-License-Identifier: MIT
// Options I and J through the whole program: the unit key, the capacitor
// questions in three pieces, the list, the totals, the endings and the faults.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "option_runs.h"

namespace vx::testing {
namespace {

constexpr const char* unit_question =
    "Type the first letter of the capacitor unit, (M)icro, (N)ano or (P)ico:";
constexpr const char* unit_refusal = "Invalid entry! Type first letter: M(icro), N(ano) or P(pico)";

std::string entry_row(int k, const std::string& unit, const char* entry) {
  std::string row =
      "What is the value of capacitor nr " + std::to_string(k) + " in " + unit + " =? " + entry;
  while (row.back() == ' ') row.pop_back();
  return row;
}

struct TotalCase {
  const char* keys;  // the option and the unit key
  const char* unit;
  std::vector<const char*> entries;  // each typed and then Enter
  const char* total;                 // the number text, with its sign position
};

void PrintTo(const TotalCase& c, std::ostream* out) {
  std::ostream& os = *out;
  os << c.keys;
  for (const char* e : c.entries) os << " [" << e << "]";
}

class CapacitorTotal : public ::testing::TestWithParam<TotalCase> {};

// The unit key is not echoed: the question on row 3, the capacitors from row
// 4, then the total with the cursor behind the number's trailing blank.
TEST_P(CapacitorTotal, AsksTheListAndShowsTheTotal) {
  const TotalCase& c = GetParam();
  std::string script = c.keys;
  for (const char* entry : c.entries) script += std::string(entry) + "<Enter>";
  const ReplayRun run = replay(script);
  ASSERT_FALSE(run.end);
  EXPECT_EQ(shown_row(run, 3), unit_question);
  const int asked = static_cast<int>(c.entries.size());
  for (int k = 1; k <= asked; ++k)
    EXPECT_EQ(shown_row(run, 3 + k), entry_row(k, c.unit, c.entries[k - 1])) << script;
  const std::string result = std::string("The capacitor in ") + c.unit + " is =" + c.total;
  EXPECT_EQ(shown_row(run, 4 + asked), result) << script;
  EXPECT_EQ(run.device->cursor().row, 4 + asked);
  EXPECT_EQ(run.device->cursor().column, static_cast<int>(result.size()) + 2);
  EXPECT_EQ(run.device->bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CapacitorTotal,
    ::testing::Values(TotalCase{"iN", "nano Farad", {"10", "22", "0"}, " 32"},
                      TotalCase{"in", "nano Farad", {"10", "22", ""}, " 32"},
                      TotalCase{"iM", "micro Farad", {"-4.7", "10", "0"}, " 5.3"},
                      TotalCase{"Im", "micro Farad", {"1", "2", "3", "4", "0"}, " 10"},
                      TotalCase{"ip", "pico Farad", {"914", "13.7", "45.2", "0"}, " 972.9"},
                      TotalCase{"jP", "pico Farad", {"10", "10", "0"}, " 5"},
                      TotalCase{"jm", "micro Farad", {"10", "10", "10", "10", "10"}, " 2"},
                      // A zero fourth ends the list; a zero fifth is asked and adds nothing.
                      TotalCase{"Jn", "nano Farad", {"10", "10", "10", "0"}, " 3.333333333333333"},
                      TotalCase{"jN", "nano Farad", {"10", "10", "10", "10", "0"}, " 2.5"},
                      TotalCase{"jM", "micro Farad", {"1", "-2", ""}, " 2"},
                      // The running sum is stored as a double at every step.
                      TotalCase{
                          "jp", "pico Farad", {"8.35", "375", "97.6", "0"}, " 7.537325930093095"}));

// No second try at the unit, and ESC there does not end the program. The key
// that ends the wait goes to the menu's flush; the next one selects.
TEST(CapacitorNetworks, UnitKeyOtherThanMNPIsRefused) {
  for (const char* key :
       {"x", "X", "5", "<Enter>", "<Esc>", "<F1>", "<Up>", "<C-c>", "<Break>", "<Space>", "u"}) {
    for (const char* option : {"i", "j"}) {
      const std::string script = std::string(option) + key;
      const ReplayRun run = replay(script);
      ASSERT_FALSE(run.end) << script;
      EXPECT_EQ(shown_row(run, 3), unit_question) << script;
      EXPECT_EQ(shown_row(run, 4), unit_refusal) << script;
      EXPECT_EQ(shown_row(run, 5), "") << script;
      EXPECT_EQ(run.device->cursor().row, 5);
      EXPECT_EQ(run.device->cursor().column, 1);
      EXPECT_EQ(run.device->bells(), 1) << script;
      const ReplayRun after = replay(script + "zc");
      EXPECT_EQ(header_row(after), "You selected option: C= Calculate VOLTAGE IN VOLTS") << script;
    }
  }
}

TEST(CapacitorNetworks, ZeroFirstOrSecondCapacitorIsRejected) {
  struct Case {
    const char* script;
    int row;  // of the message
  };
  for (const Case& c : {Case{"im0<Enter>", 5}, Case{"jn<Enter>", 5}, Case{"ip1<Enter>0<Enter>", 6},
                        Case{"jm-4.7<Enter><Enter>", 6}}) {
    const ReplayRun run = replay(c.script);
    ASSERT_FALSE(run.end) << c.script;
    EXPECT_EQ(shown_row(run, c.row), "Not a valid value!") << c.script;
    EXPECT_EQ(run.device->bells(), 1) << c.script;
    const ReplayRun after = replay(std::string(c.script) + "zc");
    EXPECT_EQ(header_row(after), "You selected option: C= Calculate VOLTAGE IN VOLTS") << c.script;
  }
}

// The capacitor text is no part of the entry's prompt: after a bad entry only
// the "? " comes back, at column 1.
TEST(CapacitorNetworks, TextThatIsNoNumberBringsBackTheQuestionMarkAlone) {
  const ReplayRun run = replay("in1O<Enter>10<Enter>22<Enter>0<Enter>");
  EXPECT_EQ(shown_row(run, 4), "What is the value of capacitor nr 1 in nano Farad =? 1O");
  EXPECT_EQ(shown_row(run, 5), "");
  EXPECT_EQ(shown_row(run, 6), "Redo from start");
  EXPECT_EQ(shown_row(run, 7), "? 10");
  EXPECT_EQ(shown_row(run, 8), "What is the value of capacitor nr 2 in nano Farad =? 22");
  EXPECT_EQ(shown_row(run, 10), "The capacitor in nano Farad is = 32");
}

TEST(CapacitorNetworks, KeyAfterTheTotalIsConsumed) {
  EXPECT_TRUE(waits_at_menu(replay("jm1<Enter>1<Enter>0<Enter>d")));
  const ReplayRun run = replay("im1<Enter>1<Enter>0<Enter><ahead>zyd</ahead>");
  EXPECT_EQ(header_row(run), "You selected option: D= Calculate POWER IN WATTS");
}

// Five capacitors or resistors of an earlier run count for nothing in a run
// whose third capacitor ends the list, and its unit is the one it chose.
TEST(CapacitorNetworks, EarlierRunNeverCounts) {
  const char* five = "1<Enter>2<Enter>3<Enter>4<Enter>5<Enter>z";
  for (const std::string earlier : {"ip", "jm", "g", "h"}) {
    const ReplayRun i = replay(earlier + five + "in10<Enter>22<Enter>0<Enter>");
    EXPECT_EQ(shown_row(i, 7), "The capacitor in nano Farad is = 32") << earlier;
    const ReplayRun j = replay(earlier + five + "jn10<Enter>10<Enter>0<Enter>");
    EXPECT_EQ(shown_row(j, 7), "The capacitor in nano Farad is = 5") << earlier;
    const ReplayRun j4 = replay(earlier + five + "jN10<Enter>10<Enter>10<Enter>0<Enter>");
    EXPECT_EQ(shown_row(j4, 8), "The capacitor in nano Farad is = 3.333333333333333") << earlier;
  }
}

// Capacitors that cancel in J leave a reciprocal sum of 0: the division
// behind the label fails. A sum beyond the double range, or a reciprocal
// sum beyond it (stored after the entries, before the label), is an overflow.
TEST(CapacitorNetworks, FaultsEndTheProgram) {
  const char* cancel = "jm1<Enter>-1<Enter>0<Enter>";
  EXPECT_EQ(shown_row(replay(cancel), 7), "The capacitor in micro Farad is =");
  expect_fatal_error(cancel, 8, "Division by zero", "capacitor_networks.cpp");
  const char* sum = "in1e308<Enter>1e308<Enter>0<Enter>";
  EXPECT_EQ(shown_row(replay(sum), 7), "The capacitor in nano Farad is =");
  expect_fatal_error(sum, 8, "Overflow", "capacitor_networks.cpp");
  expect_fatal_error("jp5e-309<Enter>1<Enter>0<Enter>", 8, "Overflow", "capacitor_networks.cpp");
  expect_fatal_error("jp1<Enter>1<Enter>1<Enter>-5e-309<Enter>0<Enter>", 10, "Overflow",
                     "capacitor_networks.cpp");
}

}  // namespace
}  // namespace vx::testing
