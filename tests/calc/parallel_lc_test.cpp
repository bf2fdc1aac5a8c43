// SPDX-License-Identifier: MIT
// Options O and P: the impedance of a parallel LC circuit, stored as a 16-bit
// integer, and its resonance frequency from the root of the full product.
#include <gtest/gtest.h>

#include <ostream>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

struct LcCase {
  const char* keys;
  const char* result;  // row 5
};

// Failures name the keys of the case.
void PrintTo(const LcCase& c, std::ostream* out) {
  *out << c.keys;
}

class ParallelLc : public ::testing::TestWithParam<LcCase> {};

TEST_P(ParallelLc, PrintsTheResult) {
  const LcCase& c = GetParam();
  const ReplayRun run = replay(c.keys);
  EXPECT_EQ(shown_row(run, 5), c.result);
  EXPECT_EQ(run.device->cursor().row, 5);
  EXPECT_EQ(run.device->cursor().column, static_cast<int>(shown_row(run, 5).size()) + 1);
  EXPECT_FALSE(run.end.has_value());
}

#define IMPEDANCE "The impedance of the parallel LC (coil and capacitor) is:"
#define RESONANCE "The resonance frequency is:"

INSTANTIATE_TEST_SUITE_P(
    Impedance, ParallelLc,
    ::testing::Values(LcCase{"o1000<Enter>1000<Enter>", IMPEDANCE " 159  Ohms"},  // 159.23566...
                      LcCase{"o100<Enter>100<Enter>", IMPEDANCE " 15924  Ohms"},  // 15923.567...
                      // 4860 is the smallest product that fits: 32764.54...
                      LcCase{"o60<Enter>81<Enter>", IMPEDANCE " 32765  Ohms"},
                      LcCase{"o1<Enter>4860<Enter>", IMPEDANCE " 32765  Ohms"},
                      LcCase{"o4860<Enter>1<Enter>", IMPEDANCE " 32765  Ohms"},
                      LcCase{"o300<Enter>300<Enter>", IMPEDANCE " 1769  Ohms"},     // 1769.285...
                      LcCase{"o32767<Enter>32767<Enter>", IMPEDANCE " 0  Ohms"}));  // .148...

INSTANTIATE_TEST_SUITE_P(
    Resonance, ParallelLc,
    ::testing::Values(LcCase{"p1<Enter>1<Enter>", RESONANCE " 159235.663469909  Hz"},
                      LcCase{"p1000<Enter>100<Enter>", RESONANCE " 503.5473812929832  Hz"},
                      LcCase{"p100<Enter>1000<Enter>", RESONANCE " 503.5473812929832  Hz"},
                      // Products beyond 16 bits are used in full.
                      LcCase{"p256<Enter>256<Enter>", RESONANCE " 622.0143104293319  Hz"},
                      LcCase{"p182<Enter>182<Enter>", RESONANCE " 874.9212278566426  Hz"},
                      LcCase{"p32767<Enter>32767<Enter>", RESONANCE " 4.859635104523116  Hz"},
                      LcCase{"p2<Enter>1<Enter>", RESONANCE " 112596.6174463116  Hz"}));

class ImpedanceOverflow : public ::testing::TestWithParam<const char*> {};

// Every product up to 4859 gives an impedance beyond 16 bits: the store ends
// the program, the result text is never printed, and the frequency entry is
// the option's last line.
TEST_P(ImpedanceOverflow, EndsTheProgramBeforeTheResult) {
  const std::string entries = GetParam();
  // The last key ends the report's final wait.
  const ReplayRun run = replay("o" + entries + "a");
  EXPECT_TRUE(shown_row(run, 4).starts_with("Type the frequency in Hertz:? ")) << shown_row(run, 4);
  EXPECT_EQ(shown_row(run, 5), "");
  EXPECT_TRUE(shown_row(run, 6).starts_with("Overflow in module VOLTAMX1 at address "))
      << shown_row(run, 6);
  EXPECT_EQ(shown_row(run, 7), "");
  EXPECT_EQ(shown_row(run, 8), "Hit any key to return to system");
  ASSERT_TRUE(run.end.has_value());
  EXPECT_EQ(run.end->ending, Ending::error_report);
}

INSTANTIATE_TEST_SUITE_P(Products, ImpedanceOverflow,
                         ::testing::Values("43<Enter>113<Enter>",  // 4859: 32771.28...
                                           "1<Enter>4859<Enter>", "4859<Enter>1<Enter>",
                                           "2<Enter>2429<Enter>",  // 4858
                                           "1<Enter>1<Enter>",     // 159235668.9...
                                           "1<Enter>.6<Enter>"));  // .6 is taken as 1

}  // namespace
}  // namespace vx::testing
