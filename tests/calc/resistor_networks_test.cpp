// SPDX-License-Identifier: MIT
// Options G and H through the whole program: the list of resistors and where
// it ends, the totals and their rounding, the endings and the faults.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "option_runs.h"

namespace vx::testing {
namespace {

// The entry row as shown: trailing blanks are not compared.
std::string entry_row(int k, const char* entry) {
  std::string row = "What is the value of resistor nr " + std::to_string(k) + " (Ohm) =? " + entry;
  while (row.back() == ' ') row.pop_back();
  return row;
}

struct TotalCase {
  char option;
  std::vector<const char*> entries;  // each typed and then Enter
  const char* total;                 // the number text, with its sign position
};

void PrintTo(const TotalCase& c, std::ostream* out) {
  std::ostream& os = *out;
  os << c.option;
  for (const char* e : c.entries) os << " [" << e << "]";
}

class ResistorTotal : public ::testing::TestWithParam<TotalCase> {};

// One prompt a row from row 3, as many as the list asks, then the total on
// the next row with the cursor behind the number's trailing blank.
TEST_P(ResistorTotal, AsksTheListAndShowsTheTotal) {
  const TotalCase& c = GetParam();
  std::string script(1, c.option);
  for (const char* entry : c.entries) script += std::string(entry) + "<Enter>";
  const ReplayRun run = replay(script);
  ASSERT_FALSE(run.end);
  const int asked = static_cast<int>(c.entries.size());
  for (int k = 1; k <= asked; ++k)
    EXPECT_EQ(shown_row(run, 2 + k), entry_row(k, c.entries[k - 1])) << script;
  const std::string result = std::string("The total resistor in Ohm is =") + c.total;
  EXPECT_EQ(shown_row(run, 3 + asked), result) << script;
  EXPECT_EQ(run.device->cursor().row, 3 + asked);
  EXPECT_EQ(run.device->cursor().column, static_cast<int>(result.size()) + 2);
  EXPECT_EQ(shown_row(run, 4 + asked), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ResistorTotal,
    ::testing::Values(
        // A zero third resistor ends the list: 4 and 5 are not asked.
        TotalCase{'g', {"10", "10", "0"}, " 5"}, TotalCase{'g', {"10", "10", ""}, " 5"},
        TotalCase{'G', {"100", "100", "100", "100", "100"}, " 20"},
        TotalCase{'h', {"100", "100", "100", "100", "100"}, " 500"},
        // A zero fourth resistor ends the list: 5 is not asked.
        TotalCase{'h', {"10", "20", "30", "0"}, " 60"},
        // A zero fifth resistor is asked and left out.
        TotalCase{'g', {"10", "10", "10", "10", "0"}, " 2.5"},
        TotalCase{'H', {"1", "2", "3", "4", "0"}, " 10"},
        // Resistors after the first may be negative.
        TotalCase{'g', {"10", "-5", "0"}, "-10"}, TotalCase{'h', {"10", "-4", "0"}, " 6"},
        // G stores its running sum as a double after every step: held wide
        // throughout, the first total would end in 6; in plain doubles in 7.
        TotalCase{'g', {"8.35", "375", "97.6", "0"}, " 7.537325930093095"},
        // ... and this one would print as .0957852979561588.
        TotalCase{'g', {".096", "53.3", "218", "0"}, " 9.578529795615878D-02"},
        // H rounds its sum once: in plain doubles this gives 972.9000000000001,
        TotalCase{'h', {"914", "13.7", "45.2", "0"}, " 972.9"},
        // and the first sum here would overflow.
        TotalCase{'h', {"1e308", "1e308", "-1e308", "0"}, " 1D+308"}));

TEST(ResistorNetworks, FirstResistorNotPositiveReturnsSilently) {
  for (const char* script : {"g0<Enter>", "g<Enter>", "g-10<Enter>", "h0<Enter>", "h-1<Enter>"}) {
    const ReplayRun run = replay(script);
    EXPECT_TRUE(waits_at_menu(run)) << script;
    EXPECT_EQ(run.device->bells(), 0) << script;
  }
}

// Refused in H too, where a zero would not change the sum.
TEST(ResistorNetworks, ZeroSecondResistorIsRejected) {
  for (const char* script : {"g10<Enter>0<Enter>", "h10<Enter><Enter>"}) {
    const ReplayRun run = replay(script);
    ASSERT_FALSE(run.end) << script;
    EXPECT_EQ(shown_row(run, 5), "Not a valid value!") << script;
    EXPECT_EQ(run.device->bells(), 1) << script;
    const ReplayRun after = replay(std::string(script) + "zc");
    EXPECT_EQ(header_row(after), "You selected option: C= Calculate VOLTAGE IN VOLTS") << script;
  }
}

TEST(ResistorNetworks, KeyAfterTheTotalIsConsumed) {
  EXPECT_TRUE(waits_at_menu(replay("h1<Enter>2<Enter>0<Enter>d")));
  const ReplayRun run = replay("g1<Enter>1<Enter>0<Enter><ahead>zyd</ahead>");
  EXPECT_EQ(header_row(run), "You selected option: D= Calculate POWER IN WATTS");
}

// A run with five resistors leaves them behind; a later run that ends its
// list early neither asks for them nor counts them.
TEST(ResistorNetworks, EarlierRunNeverCounts) {
  const char* five = "1<Enter>2<Enter>3<Enter>4<Enter>5<Enter>z";
  for (const char* earlier : {"g", "h"}) {
    const std::string first = std::string(earlier) + five;
    const ReplayRun g = replay(first + "g10<Enter>10<Enter>0<Enter>");
    EXPECT_EQ(shown_row(g, 6), "The total resistor in Ohm is = 5") << earlier;
    const ReplayRun h = replay(first + "h10<Enter>20<Enter>0<Enter>");
    EXPECT_EQ(shown_row(h, 6), "The total resistor in Ohm is = 30") << earlier;
    const ReplayRun h4 = replay(first + "h10<Enter>20<Enter>30<Enter>0<Enter>");
    EXPECT_EQ(shown_row(h4, 7), "The total resistor in Ohm is = 60") << earlier;
  }
}

// Resistors that cancel leave a sum of 0, and the last division fails behind
// the label; a sum or a reciprocal beyond the double range fails where it is
// stored, so the report of G's first sum follows the entries directly.
TEST(ResistorNetworks, FaultsEndTheProgram) {
  const ReplayRun cancel = replay("g10<Enter>-10<Enter>0<Enter>");
  EXPECT_EQ(shown_row(cancel, 6), "The total resistor in Ohm is =");
  expect_fatal_error("g10<Enter>-10<Enter>0<Enter>", 7, "Division by zero",
                     "resistor_networks.cpp");
  expect_fatal_error("g1e-310<Enter>1<Enter>0<Enter>", 7, "Overflow", "resistor_networks.cpp");
  expect_fatal_error("g1<Enter>1<Enter>-1e-310<Enter>0<Enter>", 8, "Overflow",
                     "resistor_networks.cpp");
  const ReplayRun sum = replay("h1e308<Enter>1e308<Enter>0<Enter>");
  EXPECT_EQ(shown_row(sum, 6), "The total resistor in Ohm is =");
  expect_fatal_error("h1e308<Enter>1e308<Enter>0<Enter>", 7, "Overflow", "resistor_networks.cpp");
}

}  // namespace
}  // namespace vx::testing
