// SPDX-License-Identifier: MIT
// The checked arithmetic: wide intermediates, the faults that end the program
// and where they are raised, and the silent underflow.
#include "numbers/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace vx {
namespace {

// The fault a computation raises, if any.
std::optional<Fault> fault_of(const std::function<void()>& computation) {
  // Only a Fault is caught. Any other exception passes through and fails the test that called.
  try {
    computation();
  } catch (const Fault& fault) {
    return fault;
  }
  return std::nullopt;
}

// One computation with the fault it must raise. The lambdas capture local variables by reference,
// so a case must not outlive the test that builds it.
struct FaultCase {
  const char* what;
  std::function<void()> computation;
  ErrorKind expected;
};

// Each computation ends in a store, to_double, to_single or to_integer. Division by zero needs a
// dividend other than zero; 0 / 0 and the root of -1 have no value at all and count as overflow. A
// negative base with a broken exponent is an illegal function call. Once a fault has occurred,
// later steps neither clear nor replace it: multiplying by 0 keeps the division by zero, and 0 / 0
// stays an overflow although 5 / 0 follows.
TEST(CheckedArithmetic, FaultsEndTheComputationWithTheirMessage) {
  const double zero = 0, five = 5, big = 1e300;
  const FaultCase cases[] = {
      {"5 / 0", [&] { to_double(Wide(five) / zero); }, ErrorKind::division_by_zero},
      {"-5 / -0", [&] { to_double(Wide(-five) / -zero); }, ErrorKind::division_by_zero},
      {"5 / 0 as a single", [&] { to_single(Wide(five) / zero); }, ErrorKind::division_by_zero},
      {"0 / 0", [&] { to_double(Wide(zero) / zero); }, ErrorKind::overflow},
      {"sqrt(-1)", [&] { to_double(sqrt(Wide(-1.0))); }, ErrorKind::overflow},
      {"10^300 * 10^300", [&] { to_double(Wide(big) * big); }, ErrorKind::overflow},
      {"10^39 into a single", [&] { to_single(Wide(1e39)); }, ErrorKind::overflow},
      {"the largest double into a single", [&] { to_single(std::numeric_limits<double>::max()); },
       ErrorKind::overflow},
      {"40000 into an integer", [&] { to_integer(Wide(20000) * 2); }, ErrorKind::overflow},
      {"32767.5 rounds to 32768", [&] { to_integer(Wide(32767.5)); }, ErrorKind::overflow},
      {"-32769 into an integer", [&] { to_integer(Wide(-32769)); }, ErrorKind::overflow},
      {"(-8)^(1/3)", [&] { to_double(pow(Wide(-8.0), Wide(1.0) / 3)); },
       ErrorKind::illegal_function_call},
      {"(-2)^0.5 as a single", [&] { to_single(pow(Wide(-2.0f), 0.5)); },
       ErrorKind::illegal_function_call},
      {"10^400 as a double", [&] { to_double(pow(Wide(10), 400)); }, ErrorKind::overflow},
      {"10^5000 beyond even the wide range", [&] { to_double(pow(Wide(10), 5000)); },
       ErrorKind::overflow},
      {"a product beyond the wide range", [&] { to_double(Wide(Extended::largest()) * 2 / 4); },
       ErrorKind::overflow},
      {"a fault carries through what follows",
       [&] { to_double(sqrt((Wide(five) / zero) + 1) * 0); }, ErrorKind::division_by_zero},
      {"the first fault wins", [&] { to_double((Wide(zero) / zero) * (Wide(five) / zero)); },
       ErrorKind::overflow},
  };
  for (const FaultCase& c : cases) {
    const std::optional<Fault> fault = fault_of(c.computation);
    // Must be an ASSERT: the next line dereferences the optional, which is empty when nothing was
    // raised.
    ASSERT_TRUE(fault.has_value()) << c.what;
    EXPECT_EQ(fault->kind, c.expected) << c.what;
  }
}

TEST(CheckedArithmetic, TheMessagesAreTheSystemsOwn) {
  EXPECT_EQ(error_message(ErrorKind::division_by_zero), "Division by zero");
  EXPECT_EQ(error_message(ErrorKind::overflow), "Overflow");
  EXPECT_EQ(error_message(ErrorKind::type_mismatch), "Type mismatch");
  EXPECT_EQ(error_message(ErrorKind::illegal_function_call), "Illegal function call");
}

// 1e300 * 1e300 is 1e600, far above the double limit of about 1.8e308, yet dividing by 1e300
// brings it back into range. The range is therefore checked at the store and not after each step.
TEST(CheckedArithmetic, WideIntermediatesKeepWhatADoubleWouldLose) {
  // The product overflows a double but not the wide range, and the stored
  // result fits.
  EXPECT_EQ(to_double(Wide(1e300) * 1e300 / 1e300), 1e300);
  // 1 + 2^-60 needs 61 significant bits: a double would give 0.
  EXPECT_EQ(to_double((Wide(1.0) + std::ldexp(1.0, -60)) - 1.0), std::ldexp(1.0, -60));
  // Rounded once, at the store, to the kind stored.
  EXPECT_EQ(to_single(Wide(1) / 3), 1.0f / 3.0f);
  EXPECT_EQ(to_double(Wide(1) / 3), 1.0 / 3.0);
  // Widening keeps the value the single really holds. 6.28f is the float nearest to 6.28, and as a
  // double it reads 6.28000020980835.
  EXPECT_EQ(to_double(Wide(6.28f)), 6.28000020980835);
}

// Results too small for the kind become zero without a fault: 1e-600 is below the smallest double
// and 1e-60 below the smallest float.
TEST(CheckedArithmetic, UnderflowIsSilent) {
  EXPECT_EQ(to_double(Wide(1e-300) * 1e-300), 0.0);
  EXPECT_EQ(to_single(Wide(1e-30) * 1e-30), 0.0f);
  // 1e-320 lies between the smallest subnormal double, about 4.9e-324, and the smallest normal
  // one, about 2.2e-308. It must be kept with reduced precision and not flushed to zero.
  const double subnormal = to_double(Wide(1e-300) * 1e-20);
  EXPECT_GT(subnormal, 0.0);
  EXPECT_LT(subnormal, std::numeric_limits<double>::min());
  EXPECT_EQ(to_single(Wide(std::numeric_limits<float>::denorm_min())),
            std::numeric_limits<float>::denorm_min());
}

// A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding comes before the
// range check: -32768.5 is below the smallest 16-bit value but rounds to -32768 and is stored
// without a fault.
TEST(CheckedArithmetic, IntegersRoundToTheNearestHalvesToEven) {
  struct Case {
    double value;
    std::int16_t stored;
  };
  const Case cases[] = {{2.5, 2},         {3.5, 4},          {-2.5, -2},         {0.4999, 0},
                        {-0.4, 0},        {32767.4, 32767},  {-32768.5, -32768}, {1.5, 2},
                        {32766.5, 32766}, {-32767.5, -32768}};
  for (const Case& c : cases) EXPECT_EQ(to_integer(Wide(c.value)), c.stored) << c.value;
}

// A negative base is allowed when the exponent is whole, and its parity decides the sign: (-2)^3
// is -8 and (-2)^-2 is 0.25. 0^0 is 1, and the root of -0 is no fault, unlike that of -1.
TEST(CheckedArithmetic, PowersOfNegativeBasesWithWholeExponents) {
  EXPECT_EQ(to_double(pow(Wide(-2.0), 3)), -8.0);
  EXPECT_EQ(to_double(pow(Wide(-2.0), -2)), 0.25);
  EXPECT_EQ(to_double(pow(Wide(0.0), 0)), 1.0);
  EXPECT_EQ(to_double(sqrt(Wide(-0.0))), 0.0);
  // A zero base with a negative exponent divides by zero.
  EXPECT_EQ(fault_of([] { to_double(pow(Wide(0.0), -1)); })->kind, ErrorKind::division_by_zero);
}

TEST(CheckedArithmetic, DecadeFactorsAsStoredByTheDecibelConversions) {
  // 10^(d/2) and 10^d stored as singles for every tens digit d, as the x87
  // stores them: the half powers are roots, not correctly rounded powers, and
  // must still land on the same singles.
  struct Decade {
    // The tens digit d of the decibel value; it selects both factors of the row.
    int digit;
    // 10^(d/2) as an exact single, written in hexadecimal so that a difference in the last bit
    // shows. Digit 1 gives the root of 10, about 3.1623, and digit 2 gives 10.
    float voltage;
    // 10^d as an exact single: 10 for digit 1, 1000 for digit 3.
    float power;
  };
  const Decade decades[] = {
      {0, 0x1p+0f, 0x1p+0f},
      {1, 0x1.94c584p+1f, 0x1.4p+3f},
      {2, 0x1.4p+3f, 0x1.9p+6f},
      {3, 0x1.f9f6e4p+4f, 0x1.f4p+9f},
      {4, 0x1.9p+6f, 0x1.388p+13f},
      {5, 0x1.3c3a4ep+8f, 0x1.86ap+16f},
      {6, 0x1.f4p+9f, 0x1.e848p+19f},
      {7, 0x1.8b48e2p+11f, 0x1.312dp+23f},
      {8, 0x1.388p+13f, 0x1.7d784p+26f},
      {9, 0x1.ee1b1cp+14f, 0x1.dcd65p+29f},
  };
  for (const Decade& d : decades) {
    const auto digit = static_cast<float>(d.digit);
    // The division is done in Wide, so an odd digit keeps its half: digit 3 gives the exponent 1.5
    // and a factor of about 31.62. An integer division would give 1 and the factor 10.
    EXPECT_EQ(to_single(pow(Wide(10), Wide(digit) / Wide(2))), d.voltage) << d.digit;
    EXPECT_EQ(to_single(pow(Wide(10), Wide(digit))), d.power) << d.digit;
  }
}

TEST(CheckedArithmetic, TheFaultNamesThePlaceOfTheStore) {
  const double zero = 0;
  // The computation must stay on the line directly below. A line put between the two, or a break
  // before to_double, makes the expected place wrong.
  const unsigned line = __LINE__ + 1;
  const std::optional<Fault> fault = fault_of([&] { to_double(Wide(1) / zero); });
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->place, CodePlace::of(SourceSite{__FILE__, line}));
  // Only the file's name counts, so a build elsewhere names the same place.
  EXPECT_EQ(CodePlace::of(SourceSite{"/a/b/arithmetic_test.cpp", 42}),
            CodePlace::of(SourceSite{"arithmetic_test.cpp", 42}));
  // The same line number in two files must still give two places, so the file's name has to be
  // part of the result.
  EXPECT_NE(CodePlace::of(SourceSite{"ohms_law.cpp", 42}),
            CodePlace::of(SourceSite{"reactance.cpp", 42}));
  // Each half is printed as four upper-case hexadecimal digits with leading zeros, so 0x0042
  // appears as 0042.
  EXPECT_EQ((CodePlace{0x1A2B, 0x0042}.text()), "1A2B:0042");
}

}  // namespace
}  // namespace vx
