// SPDX-License-Identifier: MIT
// Options K and L: the reactance of a capacitor and of a coil, rounded down to
// whole ohms, with 6.28 as a single in place of 2 pi.
#include <gtest/gtest.h>

#include <ostream>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

constexpr const char* capacitor_result = "The resistance of the capacitor with that frequency is:";
constexpr const char* coil_result = "The resistance of the coil with that frequency is:";

struct ReactanceCase {
  const char* keys;
  const char* result;  // row 5, behind the result text
};

// Failures name the keys of the case.
void PrintTo(const ReactanceCase& c, std::ostream* out) {
  *out << c.keys;
}

class Reactance : public ::testing::TestWithParam<ReactanceCase> {};

TEST_P(Reactance, PrintsTheWholeOhmsBelow) {
  const ReactanceCase& c = GetParam();
  const ReplayRun run = replay(c.keys);
  const bool capacitor = c.keys[0] == 'k';
  EXPECT_EQ(shown_row(run, 5), std::string(capacitor ? capacitor_result : coil_result) + c.result);
  EXPECT_EQ(shown_row(run, 6), "");
  // No new line after " Ohms": the cursor stays behind it while the program
  // waits for the key.
  EXPECT_EQ(run.device->cursor().row, 5);
  EXPECT_EQ(run.device->cursor().column, static_cast<int>(shown_row(run, 5).size()) + 1);
  EXPECT_FALSE(run.end.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Reactance,
    ::testing::Values(
        ReactanceCase{"k1000<Enter>1000<Enter>",
                      " 159  Ohms"},  // 159.2356634...
                                      // 2 pi would give 159154943 and 6.28 itself 159235668: only
                                      // the single nearest to 6.28 gives this.
        ReactanceCase{"k1<Enter>1<Enter>", " 159235663  Ohms"},
        ReactanceCase{"k100<Enter>1000000<Enter>", " 1  Ohms"},  // 1.59...
        ReactanceCase{"k10<Enter>1E+9<Enter>", " 0  Ohms"},      // .159...
        ReactanceCase{"k0.5<Enter>1000<Enter>", " 318471  Ohms"},
        ReactanceCase{"l100<Enter>1000<Enter>", " 628  Ohms"},  // 628.0000209...
        // 6.28 itself would give 1272.99999...
        ReactanceCase{"l1<Enter>202707<Enter>", " 1273  Ohms"},
        ReactanceCase{"l1<Enter>50<Enter>", " 0  Ohms"},  // .314...
        // 6.28E+310 on the way goes beyond a double, the stored result not.
        ReactanceCase{"l1E+300<Enter>1E+10<Enter>", " 6.28000020980835D+307  Ohms"}));

TEST(ReactanceOfACapacitor, TextBehindALongNumberGoesToTheNextRow) {
  const ReplayRun run = replay("k1E-200<Enter>1E-100<Enter>");
  EXPECT_EQ(shown_row(run, 5), std::string(capacitor_result) + " 1.59235663469909D+308");
  EXPECT_EQ(shown_row(run, 6), " Ohms");
}

struct OverflowCase {
  const char* keys;
  const char* entries[2];  // rows 3 and 4
};

// Failures name the keys of the case.
void PrintTo(const OverflowCase& c, std::ostream* out) {
  *out << c.keys;
}

class ReactanceOverflow : public ::testing::TestWithParam<OverflowCase> {};

// A reactance beyond the double range ends the program where it is stored:
// nothing of the result is printed, and the report follows the entries.
TEST_P(ReactanceOverflow, EndsTheProgram) {
  const OverflowCase& c = GetParam();
  // The last key ends the report's final wait.
  const ReplayRun run = replay(std::string(c.keys) + "a");
  EXPECT_EQ(shown_row(run, 3), c.entries[0]);
  EXPECT_EQ(shown_row(run, 4), c.entries[1]);
  EXPECT_EQ(shown_row(run, 5), "");
  EXPECT_TRUE(shown_row(run, 6).starts_with("Overflow in module VOLTAMX1 at address "))
      << shown_row(run, 6);
  EXPECT_EQ(shown_row(run, 8), "Hit any key to return to system");
  ASSERT_TRUE(run.end.has_value());
  EXPECT_EQ(run.end->ending, Ending::error_report);
  EXPECT_EQ(run.end->status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ReactanceOverflow,
    ::testing::Values(OverflowCase{"k1E-200<Enter>1E-200<Enter>",
                                   {"Type the value of the capacitor in pico Farad:? 1E-200",
                                    "Type the frequency in Hertz:? 1E-200"}},
                      OverflowCase{"l1E+300<Enter>1E+300<Enter>",
                                   {"Type the value of the coil in milli Henry (mH):? 1E+300",
                                    "Type the frequency in Hertz:? 1E+300"}}));

}  // namespace
}  // namespace vx::testing
