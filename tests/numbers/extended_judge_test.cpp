// SPDX-License-Identifier: MIT
// The portable extended arithmetic judged by the x87, bit for bit: every
// operation on every pair of a table of hard operands, the powers the
// decibel conversions take, the powers of special operands, and a random
// run. Skipped where `long double` is
// not the 80-bit extended format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "extended_judge/judge.h"
#include "numbers/extended.h"

namespace vx::judge {
namespace {

constexpr std::uint64_t top = std::uint64_t{1} << 63;

Extended two_to(int power) {
  return Extended::from_bits(static_cast<std::uint16_t>(16383 + power), top);
}
Extended whole(std::int32_t n) {
  return Extended::from_integer(n);
}
Extended of(double d) {
  return Extended::from_double(d);
}

// Ties at the 64th bit, far-apart operands of both signs, the ends of the
// double, single and extended ranges, values that cancel exactly, zeros,
// infinities, not-a-number, and the halves the 16-bit store rounds.
std::vector<Extended> hard_operands() {
  const double dmax = std::numeric_limits<double>::max();
  const float fmax = std::numeric_limits<float>::max();
  std::vector<Extended> values = {
      Extended(),
      whole(1),
      whole(3),
      whole(10),
      whole(100000),
      whole(65536),
      whole(-4),
      two_to(-1),
      two_to(63),
      Extended::from_bits(0x403E, top | 1),            // 2^63 + 1
      Extended::from_bits(0x403E, ~std::uint64_t{0}),  // 2^64 - 1
      Extended::from_bits(0x3FFE, ~std::uint64_t{0}),  // 1 - 2^-64
      two_to(-64),
      two_to(-65),
      two_to(-65) + two_to(-128),
      two_to(-66) + two_to(-127),
      two_to(-200),
      two_to(-2000),
      whole(1) / whole(3),
      of(2.5),
      of(0.49999),
      of(32767.5),
      of(-32768.5),
      of(32766.5),
      of(-32767.5),
      of(32767.4),
      of(1e300),
      of(1e-300),
      of(dmax),
      of(dmax) + two_to(1023 - 53),
      of(std::numeric_limits<double>::min()),
      of(std::numeric_limits<double>::denorm_min()),
      two_to(-1075),
      two_to(-1075) * whole(3),
      two_to(-1075) + two_to(-1130),
      Extended::from_single(fmax),
      Extended::from_single(fmax) + two_to(127 - 24),
      Extended::from_single(std::numeric_limits<float>::min()),
      Extended::from_single(std::numeric_limits<float>::denorm_min()),
      two_to(-150),
      two_to(-126) - two_to(-151),
      Extended::largest(),
      two_to(16383),
      two_to(-16382),
      two_to(-16382) * whole(3),
      Extended::from_bits(0, 1),
      Extended::from_bits(0, 3),
      Extended::from_bits(0, (top >> 1) | 1),
      Extended::from_bits(0, top - 1),
      Extended::infinity(),
      Extended::default_nan(),
  };
  const std::size_t positive = values.size();
  for (std::size_t i = 0; i < positive; ++i) values.push_back(-values[i]);
  return values;
}

constexpr Kind every_kind[] = {Kind::add,         Kind::subtract,  Kind::multiply,   Kind::divide,
                               Kind::square_root, Kind::floor,     Kind::square,     Kind::chain,
                               Kind::to_double,   Kind::to_single, Kind::to_integer, Kind::widen};

TEST(ExtendedJudgedByTheX87, EveryOperationOnEveryPairOfHardOperands) {
  if (!judge_available) GTEST_SKIP() << "long double is not the 80-bit extended format here";
  const std::vector<Extended> operands = hard_operands();
  int mismatches = 0;
  for (Kind kind : every_kind) {
    for (Extended a : operands) {
      for (Extended b : operands) {
        if (agree_on(kind, a, b)) continue;
        if (++mismatches <= 20) ADD_FAILURE() << describe(kind, a, b);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ExtendedJudgedByTheX87, ThePowersOfTheDecibelConversionsAndTheCoilSquares) {
  if (!judge_available) GTEST_SKIP() << "long double is not the 80-bit extended format here";
  const Extended ten = whole(10);
  for (int digit = 0; digit <= 9; ++digit) {
    // The tens digit is a single, halved in the wide arithmetic.
    const Extended d = Extended::from_single(static_cast<float>(digit));
    const long double hd = hardware(d);
    EXPECT_TRUE(
        agree(pow(ten, d / whole(2)).to_single(), static_cast<float>(std::pow(10.0L, hd / 2.0L))))
        << "10^(" << digit << "/2)";
    EXPECT_TRUE(agree(pow(ten, d), std::pow(10.0L, hd))) << "10^" << digit;
  }
  // Whole powers of ten, exact on both sides while they fit 64 bits.
  for (int k = 0; k <= 27; ++k) {
    EXPECT_TRUE(agree(pow(ten, whole(k)), std::pow(10.0L, static_cast<long double>(k)))) << k;
  }
  // The coil's squares of a diameter over its unit divisor.
  for (float diameter : {0.5f, 1.25f, 3.3f, -7.1f, 12.7f, 1e-3f}) {
    for (float divisor : {1.0f, 2.54f, 25.4f}) {
      const Extended q = Extended::from_single(diameter) / Extended::from_single(divisor);
      EXPECT_TRUE(agree(pow(q, whole(2)), std::pow(hardware(q), 2.0L)))
          << diameter << "/" << divisor;
    }
  }
}

// Powers that the standard's special cases decide, each pinned to its
// value: the program and the judge's rules must both give it, whatever the C
// library's powl says (for pow(-inf, -2^63) some give +inf).
TEST(ExtendedJudgedByTheX87, ThePowersOfSpecialOperandsAreTheStandards) {
  if (!judge_available) GTEST_SKIP() << "long double is not the 80-bit extended format here";
  const Extended inf = Extended::infinity(), zero = Extended(), one = whole(1);
  const Extended nan = Extended::default_nan();
  const Extended signalling = Extended::from_bits(0x7FFF, top | 1);
  const Extended odd_64_bits = Extended::from_bits(0x403E, top | 1);  // 2^63 + 1
  const Extended half = of(0.5);
  struct Case {
    const char* name;
    Extended base, exponent, power;
  } const cases[] = {
      {"-inf^-2^63", -inf, -two_to(63), zero},
      {"-inf^-(2^63+1)", -inf, -odd_64_bits, -zero},
      {"-inf^3", -inf, whole(3), -inf},
      {"-inf^2", -inf, whole(2), inf},
      {"-inf^0.5", -inf, half, inf},
      {"-inf^-3", -inf, whole(-3), -zero},
      {"-inf^-2.5", -inf, of(-2.5), zero},
      {"+inf^-1", inf, whole(-1), zero},
      {"+inf^0.5", inf, half, inf},
      {"-0^-3", -zero, whole(-3), -inf},
      {"-0^-2^63", -zero, -two_to(63), inf},
      {"-0^-(2^63+1)", -zero, -odd_64_bits, -inf},
      {"+0^-inf", zero, -inf, inf},
      {"-0^3", -zero, whole(3), -zero},
      {"-0^2^63", -zero, two_to(63), zero},
      {"-0^+inf", -zero, inf, zero},
      {"-0^0.5", -zero, half, zero},
      {"-1^+inf", -one, inf, one},
      {"-1^-inf", -one, -inf, one},
      {"0.5^-inf", half, -inf, inf},
      {"0.5^+inf", half, inf, zero},
      {"2^-inf", whole(2), -inf, zero},
      {"-2^+inf", whole(-2), inf, inf},
      {"nan^0", nan, zero, one},
      {"nan^-0", nan, -zero, one},
      {"1^nan", one, nan, one},
      {"1^-inf", one, -inf, one},
      {"-1^nan", -one, nan, nan},
      {"nan^1", nan, one, nan},
      {"signalling^0", signalling, zero, nan},
      {"1^signalling", one, signalling, nan},
      {"-8^(1/3)", whole(-8), one / whole(3), nan},
      {"-2^0.5", whole(-2), half, nan},
  };
  const auto same = [](Extended got, Extended want) {
    return want.is_nan() ? got.is_nan() : got.same_bits(want);
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same(pow(c.base, c.exponent), c.power)) << "the program's " << c.name;
    const std::optional<long double> rule = standard_pow(c.base, c.exponent);
    ASSERT_TRUE(rule.has_value()) << "no rule for " << c.name;
    EXPECT_TRUE(same(portable(*rule), c.power)) << "the judge's " << c.name;
    EXPECT_TRUE(agree_on(Kind::power, c.base, c.exponent)) << c.name;
  }
  // Finite operands are left to powl.
  EXPECT_FALSE(standard_pow(whole(-2), whole(3)).has_value());
  EXPECT_FALSE(standard_pow(half, of(-2.5)).has_value());
}

// Only some C libraries' powl stays within a few ulps of the exact power;
// others are thousands of ulps off, and judge nothing.
#if defined(__GLIBC__)
constexpr bool powl_judges = true;
#else
constexpr bool powl_judges = false;
#endif

// Whole exponents past 2^64, aimed where the squaring's errors grow with the
// exponent: five the fuzzer found far off when the power was carried at 128
// bits, and every exponent size up to 2^16383 on bases next to 1 (whose
// powers stay in range longest), a few further off, and their negatives.
TEST(ExtendedJudgedByTheX87, WholePowersOfEverySize) {
  if (!judge_available || !powl_judges) GTEST_SKIP() << "no powl here to judge the power";
  struct Pair {
    Extended base, exponent;
  };
  std::vector<Pair> pairs = {
      {Extended::from_bits(0x3FFE, 0xFFFFFFFFFFFFFF01),
       Extended::from_bits(0xC044, 0x9BFA000000000040)},
      {Extended::from_bits(0x3FFE, 0xFFFFFFFFFFFFFF93),
       Extended::from_bits(0x4044, 0xD8219C9D0A76F50A)},
      {Extended::from_bits(0xBFFF, 0x8000000000000020),
       Extended::from_bits(0xC044, 0xDD171BD3E5A253FA)},
      {Extended::from_bits(0x3FFF, 0x8000000000000009),
       Extended::from_bits(0xC045, 0x80803A36B0082167)},
      {Extended::from_bits(0x3FFF, 0x8000000000000012),
       Extended::from_bits(0x4044, 0xD15184646D887E17)},
  };
  const Extended bases[] = {
      Extended::from_bits(0x3FFE, ~std::uint64_t{0}),
      Extended::from_bits(0x3FFF, top | 1),
      Extended::from_bits(0x3FFE, 0xFFFFFFFFFFFFF001),
      Extended::from_bits(0xBFFF, top | 0x3FF),
      Extended::from_bits(0x3FFE, 0xFFFFFFFF00000000),
      Extended::from_bits(0x3FFF, top | 0xFFFFFFFF),
      whole(1) / whole(3) + whole(1),
      whole(-10),
  };
  std::mt19937_64 random(28);
  for (int k = 0; k <= 16383; k += k < 100 ? 1 : 37) {
    for (Extended base : bases) {
      // A whole exponent of k + 1 bits, its top and bottom bits set.
      std::uint64_t significand = random() | top;
      if (k < 63) significand = (significand >> (63 - k) | 1) << (63 - k);
      const Extended exponent =
          Extended::from_bits(static_cast<std::uint16_t>(16383 + k), significand);
      pairs.push_back({base, exponent});
      pairs.push_back({base, -exponent});
    }
  }
  int mismatches = 0;
  for (const Pair& p : pairs) {
    if (agree_on(Kind::power, p.base, p.exponent)) continue;
    if (++mismatches <= 20) ADD_FAILURE() << describe(Kind::power, p.base, p.exponent);
  }
  EXPECT_EQ(mismatches, 0) << "of " << pairs.size();
}

TEST(ExtendedJudgedByTheX87, AMillionRandomOperations) {
  if (!judge_available) GTEST_SKIP() << "long double is not the 80-bit extended format here";
  const std::string power_name = std::string(kind_name(Kind::power)) + " ";
  Tally tally;
  std::vector<std::string> shown;
  run_random(20261224, 1'000'000, tally, [&](const std::string& what) {
    if (!powl_judges && what.rfind(power_name, 0) == 0) return;
    if (shown.size() < 20) shown.push_back(what);
  });
  for (const std::string& what : shown) ADD_FAILURE() << what;
  for (int k = 0; k < kind_count; ++k) {
    if (!powl_judges && static_cast<Kind>(k) == Kind::power) continue;
    EXPECT_EQ(tally.mismatched[k], 0u)
        << kind_name(static_cast<Kind>(k)) << " of " << tally.compared[k];
  }
}

}  // namespace
}  // namespace vx::judge
