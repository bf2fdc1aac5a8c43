// SPDX-License-Identifier: MIT
// The portable extended arithmetic on its own: bit patterns worked out by
// hand for the rounding ties, the sticky bits, the ends of the ranges and the
// special values. The same expectations hold on every processor.
#include "numbers/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vx {
namespace {

// Compares Extended arithmetic, conversions, rounding, ordering and powers with expectations laid
// out in tables. Small builders make operands straight from an exponent field and a 64-bit
// significand, so a test can place a value exactly on a tie or at the edge of a range. The
// operations run while a table is being built; the loops afterwards compare bits, which tells -0
// from +0, and name the failing row. Some expectations are themselves built with Extended sums,
// quotients or roots, so the power tests lean on the tests of those operations. The tests share no
// mutable state.
constexpr std::uint64_t top = std::uint64_t{1} << 63;

// 2^power, for powers within the normal range.
Extended two_to(int power) {
  // The exponent field is biased by 16383 and the significand's top bit stands for 1, so
  // two_to(-1) has field 0x3FFE. Powers run from -16382 (field 1) to 16383 (field 0x7FFE); one
  // step further either way lands on the fields kept for subnormals and infinities.
  return Extended::from_bits(static_cast<std::uint16_t>(16383 + power), top);
}

Extended bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  // The sign is bit 15 of the first argument and the exponent fills the other 15. With field
  // 0x403E, which is 16383 + 63, the significand reads as a plain whole number: top | 1 is 2^63 +
  // 1.
  return Extended::from_bits(sign_exponent, significand);
}

Extended whole(std::int32_t n) {
  return Extended::from_integer(n);
}

// Stored results are compared as bits because == on doubles takes -0.0 for 0.0, which would let a
// lost sign pass.
std::uint64_t bits_of(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

std::uint32_t bits_of(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

::testing::AssertionResult same(Extended actual, Extended expected) {
  // Bit equality is stricter than Extended's own ==, which holds between +0 and -0.
  if (actual.same_bits(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hex << "got " << actual.sign_exponent() << ":" << actual.significand()
         << ", expected " << expected.sign_exponent() << ":" << expected.significand();
}

struct Case {
  const char* what;
  Extended actual;
  Extended expected;
};

// Takes a half-open range so that tables of different lengths share it. EXPECT rather than ASSERT
// lets the rows after a failing one still be checked.
void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) EXPECT_TRUE(same(c->actual, c->expected)) << c->what;
}

TEST(Extended, SumsRoundOnceWithTiesToEvenAndKeepTheirStickyBits) {
  const Extended one = whole(1), half = two_to(-1);
  // At this size neighbouring values are 1 apart, so adding 1/2 lands exactly midway. The odd last
  // bit makes the even neighbour the upper one, while 2^63 itself has the even one below.
  const Extended big = bits(0x403E, top | 1);                  // 2^63 + 1, odd
  // The spacing halves on crossing below 1: it is 2^-63 above 1 and 2^-64 below. That is why
  // subtracting 2^-65 from 1 is a tie.
  const Extended below_one = bits(0x3FFE, ~std::uint64_t{0});  // 1 - 2^-64
  // The two-term operands in brackets fit 64 bits, so they are exact and the outer operation does
  // the rounding. In the borrow row the exact result lies 2^-60 under 2^63 - 1/2; values there are
  // 1/2 apart, so it rounds to 2^63 - 1/2, all ones with field 0x403D. Dropping the low 2^-60
  // without a trace would hide which side of a tie such a result is on.
  const Case cases[] = {
      {"2^63 + 1/2 is a tie: down to the even 2^63", two_to(63) + half, two_to(63)},
      {"(2^63 + 1) + 1/2 is a tie: up to the even 2^63 + 2", big + half, bits(0x403E, top | 2)},
      {"1 - 2^-65 is a tie between 1 - 2^-64 and 1: to the even 1", one - two_to(-65), one},
      {"1 - (2^-65 + 2^-128): a hair past the tie, down", one - (two_to(-65) + two_to(-128)),
       below_one},
      {"1 - (2^-66 + 2^-127): below the tie, stays", one - (two_to(-66) + two_to(-127)), one},
      {"1 - 2^-200: far below half an ulp, stays", one - two_to(-200), one},
      {"-1 + 2^-200 stays", -one + two_to(-200), -one},
      {"1 + 2^-200 stays", one + two_to(-200), one},
      {"2^63 - (2^-1 + 2^-60): the borrow reaches the round bit",
       two_to(63) - (two_to(-1) + two_to(-60)), bits(0x403D, ~std::uint64_t{0})},
      {"1 + (2^-64 + 2^-120): above the tie, up", one + (two_to(-64) + two_to(-120)),
       bits(0x3FFF, top | 1)},
      {"x - x is +0", big - big, Extended()},
      {"-x + x is +0", -big + big, Extended()},
      {"-0 + -0 is -0", -Extended() + -Extended(), -Extended()},
      {"-0 - +0 is -0", -Extended() - Extended(), -Extended()},
      {"+0 + -0 is +0", Extended() + -Extended(), Extended()},
      {"the largest plus half its ulp overflows", Extended::largest() + two_to(16383 - 64),
       Extended::infinity()},
      {"the largest plus less than half its ulp stays", Extended::largest() + two_to(16383 - 65),
       Extended::largest()},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(Extended, ProductsQuotientsAndRootsAtTheEdges) {
  // A subnormal has exponent field 0 but the scale of field 1, so bits(0, 1) is 2^(-16382 - 63) =
  // 2^-16445. Halving this value therefore shifts the significand right by one instead of lowering
  // the exponent.
  const Extended three = whole(3), smallest_normal = two_to(-16382);
  // The square of 2^64 - 1 has values 2^64 apart around it: 2^128 - 2^65 is (2^64 - 2) * 2^64,
  // hence the significand ~1. The root of bits(0, 2), which is 2^-16444, halves the exponent to
  // -8222. The sum that reaches the smallest normal must also change the field from 0 to 1,
  // although the significand just carries into its top bit.
  const Case cases[] = {
      {"1/3", whole(1) / three, bits(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
      {"2/3", whole(2) / three, bits(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
      {"(2^64 - 1)^2 = 2^128 - 2^65 + 1: down, the 1 below half an ulp",
       bits(0x403E, ~std::uint64_t{0}) * bits(0x403E, ~std::uint64_t{0}),
       bits(0x407E, ~std::uint64_t{1})},
      {"sqrt 2", sqrt(whole(2)), bits(0x3FFF, 0xB504F333F9DE6484)},
      {"sqrt 4 is exact", sqrt(whole(4)), whole(2)},
      {"sqrt of an odd power of two", sqrt(two_to(-16381)),
       bits(0x3FFF - 8191, 0xB504F333F9DE6484)},
      {"sqrt -0 is -0", sqrt(-Extended()), -Extended()},
      {"half the smallest normal is subnormal", smallest_normal / whole(2), bits(0, top >> 1)},
      {"the smallest subnormal", smallest_normal * two_to(-63), bits(0, 1)},
      {"half the smallest subnormal is a tie: to zero", smallest_normal * two_to(-64), Extended()},
      {"three halves of the smallest subnormal: a tie up to the even 2", bits(0, 3) / whole(2),
       bits(0, 2)},
      {"a subnormal that rounds up into the normal range",
       bits(0, ~std::uint64_t{0} >> 1) + bits(0, 1), smallest_normal},
      {"the root of a subnormal", sqrt(bits(0, 2)), two_to(-8222)},
      {"the largest times 2 overflows", Extended::largest() * whole(2), Extended::infinity()},
      {"-the largest / 0.5 overflows negative", -Extended::largest() / two_to(-1),
       Extended::infinity(true)},
      {"x / 0 is infinite with the signs' product", whole(-5) / -Extended(), Extended::infinity()},
      {"0 / -x is -0", Extended() / whole(-5), -Extended()},
  };
  check(std::begin(cases), std::end(cases));
  // For 0/0 and the root of -1 the exact default pattern is required; for the two operations on
  // infinities below, being not-a-number is enough.
  EXPECT_TRUE((Extended() / Extended()).same_bits(Extended::default_nan()));
  EXPECT_TRUE(sqrt(whole(-1)).same_bits(Extended::default_nan()));
  EXPECT_TRUE((Extended::infinity() - Extended::infinity()).is_nan());
  EXPECT_TRUE((Extended::infinity() * Extended()).is_nan());
}

TEST(Extended, WideningIsExact) {
  // Double and single subnormals lie well inside the normal range of the wide format, so they must
  // be normalised on the way in and denormalised again on the way out.
  const double doubles[] = {1.0,
                            -0.0,
                            0.1,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min() * 12345,
                            std::numeric_limits<double>::infinity()};
  for (double d : doubles)
    EXPECT_EQ(bits_of(Extended::from_double(d).to_double()), bits_of(d)) << d;
  const float singles[] = {6.28f, -0.0f, std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(), 1e-40f};
  for (float f : singles) EXPECT_EQ(bits_of(Extended::from_single(f).to_single()), bits_of(f)) << f;
  // The round trips above would miss two errors that cancel. This looks at the widened value
  // itself: the smallest double subnormal must come out as a normal 2^-1074.
  EXPECT_TRUE(
      same(Extended::from_double(std::numeric_limits<double>::denorm_min()), two_to(-1074)));
  // INT32_MIN has no positive counterpart in 32 bits, so its magnitude 2^31 cannot be had by
  // negating the int.
  EXPECT_TRUE(same(whole(INT32_MIN), -two_to(31)));
  EXPECT_TRUE(same(whole(-32768), -two_to(15)));
  // The 1 is added after widening; the same sum in 32-bit ints would overflow.
  EXPECT_TRUE(same(whole(INT32_MAX) + whole(1), two_to(31)));
  EXPECT_TRUE(Extended::from_double(std::nan("")).is_nan());
}

TEST(Extended, StoresRoundOnceIntoTheNarrowKinds) {
  const double dmax = std::numeric_limits<double>::max();
  const double dmin = std::numeric_limits<double>::denorm_min();
  const float fmin = std::numeric_limits<float>::denorm_min();
  struct DoubleCase {
    const char* what;
    Extended value;
    double stored;
  };
  // The largest double is 2^1024 - 2^971, so its last place is worth 2^971 and half of that is
  // two_to(1023 - 53). At the small end 3 * 2^-1075 is one and a half times the smallest
  // subnormal, midway between 1 and 2 of them, and goes to the even 2. Around 1 doubles are 2^-52
  // apart, so 2^-53 is the tie, and the extra 2^-63 is the last bit an Extended can hold there.
  const DoubleCase doubles[] = {
      {"half the smallest subnormal is a tie: to zero", two_to(-1075), 0.0},
      {"a hair above that half: the smallest subnormal", two_to(-1075) + two_to(-1130), dmin},
      {"three halves of it: a tie up to 2", two_to(-1075) * whole(3), 2 * dmin},
      {"-the same, signed", -(two_to(-1075) * whole(3)), -2 * dmin},
      {"far below the subnormals: -0", -two_to(-1200), -0.0},
      {"the largest plus less than half an ulp",
       Extended::from_double(dmax) + two_to(1023 - 54) - two_to(900), dmax},
      {"the largest plus half an ulp is a tie to the even infinity",
       Extended::from_double(dmax) + two_to(1023 - 53), std::numeric_limits<double>::infinity()},
      {"1 + 2^-53 is a tie: to 1", whole(1) + two_to(-53), 1.0},
      {"1 + 2^-53 + 2^-63 is above it", whole(1) + two_to(-53) + two_to(-63), 1.0 + 0x1p-52},
      {"1/3 rounded once, not through 64 bits", whole(1) / whole(3), 1.0 / 3.0},
  };
  for (const DoubleCase& c : doubles) {
    EXPECT_EQ(bits_of(c.value.to_double()), bits_of(c.stored)) << c.what;
  }
  struct SingleCase {
    const char* what;
    Extended value;
    float stored;
  };
  // Subnormal singles are 2^-149 apart. 2^-126 - 2^-151 is a quarter step under the smallest
  // normal, so rounding carries out of the subnormal significand into the exponent field. Half the
  // last place of the largest single is 2^103, written as two_to(127 - 24).
  const SingleCase singles[] = {
      {"half the smallest subnormal single: to zero", two_to(-150), 0.0f},
      {"above that half", two_to(-150) + two_to(-200), fmin},
      {"a subnormal single rounding up to the smallest normal", two_to(-126) - two_to(-151),
       std::numeric_limits<float>::min()},
      {"the largest single plus half an ulp overflows",
       Extended::from_single(std::numeric_limits<float>::max()) + two_to(127 - 24),
       std::numeric_limits<float>::infinity()},
      {"10^39", Extended::from_double(1e39), std::numeric_limits<float>::infinity()},
      {"6.28 from its double", Extended::from_double(6.28), 6.28f},
  };
  for (const SingleCase& c : singles) {
    EXPECT_EQ(bits_of(c.value.to_single()), bits_of(c.stored)) << c.what;
  }
  // No payload is required of a narrowed not-a-number, so these go through isnan instead of the
  // bit tables.
  EXPECT_TRUE(std::isnan(Extended::default_nan().to_double()));
  EXPECT_TRUE(std::isnan(Extended::default_nan().to_single()));
}

TEST(Extended, FloorsAndNearestIntegers) {
  const Extended half = two_to(-1);
  // Floor of a negative value with a fraction grows its magnitude. For -(2^63 - 1/2) the
  // significand is all ones, and rounding it up overflows 64 bits, so the exponent has to rise by
  // one to give -2^63. In the huge row the lowest bit weighs 2^937, so there is no fraction to
  // remove.
  const Case floors[] = {
      {"floor -0.5 is -1", floor(-half), whole(-1)},
      {"floor 0.5 is +0", floor(half), Extended()},
      {"floor -0 is -0", floor(-Extended()), -Extended()},
      {"floor -2.5 is -3", floor(whole(-5) / whole(2)), whole(-3)},
      {"floor 7 is 7", floor(whole(7)), whole(7)},
      {"floor of -(2^63 - 1/2): a carry out of the significand",
       floor(-(two_to(62) + (two_to(62) - half))), -two_to(63)},
      {"floor of a huge value is itself", floor(two_to(1000) + two_to(937)),
       two_to(1000) + two_to(937)},
  };
  check(std::begin(floors), std::end(floors));

  struct Rounding {
    Extended value;
    // Empty means that no integer is given. The table expects that for infinities, for
    // not-a-number and already for 2^62, although an int64_t could hold it.
    std::optional<std::int64_t> nearest;
  };
  // Ties go to the even integer: 2.5 to 2, 3.5 to 4, 32767.5 and -32768.5 to magnitude 32768.
  // Values just above 1/2 are 2^-64 apart, so half + two_to(-64) is the very next one and must
  // already give 1.
  const Rounding roundings[] = {
      {whole(5) / whole(2), 2},
      {whole(7) / whole(2), 4},
      {-half, 0},
      {half, 0},
      {half + two_to(-64), 1},
      {-(half + two_to(-64)), -1},
      {whole(65535) / whole(2), 32768},
      {whole(-65537) / whole(2), -32768},
      {two_to(61) + half, int64_t{1} << 61},
      {two_to(62), std::nullopt},
      {Extended::infinity(), std::nullopt},
      {Extended::default_nan(), std::nullopt},
  };
  for (const Rounding& r : roundings) {
    EXPECT_EQ(r.value.nearest_integer(), r.nearest)
        << std::hex << r.value.sign_exponent() << ":" << r.value.significand();
  }
}

TEST(Extended, ComparisonsOrderZerosInfinitiesAndSubnormals) {
  EXPECT_TRUE(Extended() == -Extended());
  EXPECT_FALSE(Extended() < -Extended());
  EXPECT_TRUE(bits(0, 1) < bits(0, 2));
  // Among negative values the larger significand is the smaller number, so the order of the
  // significands has to flip with the sign.
  EXPECT_TRUE(bits(0x8000, 2) < bits(0x8000, 1));
  EXPECT_TRUE(-Extended::infinity() < -Extended::largest());
  EXPECT_TRUE(whole(-3) < whole(2));
  EXPECT_TRUE(whole(2) <= whole(2));
  const Extended nan = Extended::default_nan();
  EXPECT_FALSE(nan == nan);
  // Every ordering with not-a-number is false, so >= cannot be computed as the negation of <.
  EXPECT_FALSE(nan < whole(1) || whole(1) < nan || nan >= nan);
  // Patterns the format does not allow: a nonzero exponent without the top
  // bit of the significand.
  EXPECT_TRUE(bits(0x3FFF, 1).is_nan());
  // Infinity needs the top significand bit as well as the field 0x7FFF; without that bit the
  // pattern counts as not-a-number.
  EXPECT_TRUE(bits(0x7FFF, 0).is_nan());
  // A disallowed pattern must also be caught as an operand, not just when it is asked about
  // directly.
  EXPECT_TRUE((bits(0x3FFF, 1) + whole(1)).is_nan());
}

TEST(Extended, PowersWholeHalfAndOther) {
  const Extended ten = whole(10);
  // Whole powers of ten are exact as long as they fit 64 bits.
  Extended product = whole(1);
  // 10^27 is 2^27 * 5^27 and 5^27 takes 63 bits, so product stays exact up to there. The last pass
  // still multiplies on to 10^28, which may be rounded but is not compared.
  for (int k = 0; k <= 27; ++k) {
    EXPECT_TRUE(same(pow(ten, whole(k)), product)) << k;
    product = product * ten;
  }
  const Case cases[] = {
      {"10^2.5 is the root of 10^5", pow(ten, whole(5) / whole(2)), sqrt(whole(100000))},
      {"10^-2 is 1/100 correctly rounded", pow(ten, whole(-2)), whole(1) / whole(100)},
      {"(-2)^3", pow(whole(-2), whole(3)), whole(-8)},
      {"(-2)^-2", pow(whole(-2), whole(-2)), whole(1) / whole(4)},
      {"(-0)^3 is -0", pow(-Extended(), whole(3)), -Extended()},
      {"(-0)^-1 is -infinity", pow(-Extended(), whole(-1)), Extended::infinity(true)},
      {"(-0)^-2 is +infinity", pow(-Extended(), whole(-2)), Extended::infinity()},
      {"0^0 is 1", pow(Extended(), Extended()), whole(1)},
      {"not-a-number^0 is 1", pow(Extended::default_nan(), -Extended()), whole(1)},
      {"1^not-a-number is 1", pow(whole(1), Extended::default_nan()), whole(1)},
      {"10^5000 overflows", pow(ten, whole(5000)), Extended::infinity()},
      {"(-10)^5001 overflows negative", pow(whole(-10), whole(5001)), Extended::infinity(true)},
      {"10^-5000 underflows to zero", pow(ten, whole(-5000)), Extended()},
      {"2^-16445 is the smallest subnormal", pow(whole(2), whole(-16445)), bits(0, 1)},
      {"a huge even exponent", pow(whole(-3), two_to(100)), Extended::infinity()},
      {"a huge exponent of a base below 1", pow(two_to(-1) + two_to(-60), two_to(100)), Extended()},
      {"16^0.25 through two roots", pow(whole(16), two_to(-2)), whole(2)},
      {"2^-0.5 is the root of 1/2", pow(whole(2), -two_to(-1)), sqrt(two_to(-1))},
  };
  check(std::begin(cases), std::end(cases));
  // 1/3 is not exact in binary, so the exponent is a fraction that is not whole, and a negative
  // base has no real power for it.
  EXPECT_TRUE(pow(whole(-8), whole(1) / whole(3)).is_nan());
  // A signalling not-a-number stays one even where any value would do.
  EXPECT_TRUE(pow(bits(0x7FFF, top | 1), Extended()).is_nan());
  // Bit 62 of the significand is clear, which marks the pattern as signalling. The quiet kind in
  // the table above gives 1 in the same place.
  EXPECT_TRUE(pow(whole(1), bits(0xFFFF, top | 1)).is_nan());
  // Other exponents are close, not exact: 8^(1/3) within a few ulps of 2.
  const Extended cube_root = pow(whole(8), whole(1) / whole(3));
  // Values from 2 to 4 are 2^-62 apart, so the window below allows 32 such steps, 2^-57, on either
  // side.
  const Extended ulp = two_to(1 - 63);
  EXPECT_TRUE(cube_root < whole(2) + ulp * whole(32) && whole(2) - ulp * whole(32) < cube_root);
  // The fraction's binary digits pick the roots: 0.375 = 2^-2 + 2^-3.
  EXPECT_TRUE(same(pow(two_to(96), Extended::from_double(0.375)), two_to(36)));
  EXPECT_TRUE(same(pow(whole(4), Extended::from_double(2.75)), sqrt(whole(2)) * whole(32)));
}

// Whole exponents past 2^64, where an error at one step of the squaring grows
// with the exponent left to raise: the correctly rounded powers, worked out
// at 1200 bits. The first five were each 13 to 47 ulps off when the power
// was carried at 128 bits.
TEST(Extended, WholePowersPast2To64AreCorrectlyRounded) {
  struct Row {
    std::uint16_t base_se;
    std::uint64_t base;
    std::uint16_t exponent_se;
    std::uint64_t exponent;
    std::uint16_t power_se;
    std::uint64_t power;
  };
  // Field 0x4044 is 2^69, so these exponents lie between 2^69 and 2^71 with a last bit worth at
  // least 2^6. They are therefore even, and the negative base of the third row gives a positive
  // power.
  const Row rows[] = {
      {0x3FFE, 0xFFFFFFFFFFFFFF01, 0xC044, 0x9BFA000000000040, 0x7808, 0xAE70CDB8CF5DE637},
      {0x3FFE, 0xFFFFFFFFFFFFFF93, 0x4044, 0xD8219C9D0A76F50A, 0x1ECE, 0x8C959AEED296E058},
      {0xBFFF, 0x8000000000000020, 0xC044, 0xDD171BD3E5A253FA, 0x2C0F, 0xBAF836D124080CB4},
      {0x3FFF, 0x8000000000000009, 0xC045, 0x80803A36B0082167, 0x397A, 0xB67CBB0E5541D754},
      {0x3FFF, 0x8000000000000012, 0x4044, 0xD15184646D887E17, 0x4A9C, 0xE5BF348762E03BC0},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(same(pow(bits(r.base_se, r.base), bits(r.exponent_se, r.exponent)),
                     bits(r.power_se, r.power)))
        << std::hex << r.base_se << ":" << r.base << " ^ " << r.exponent_se << ":" << r.exponent;
  }
  // The bases next to 1 raised to 2^k (below 1) and 2^-k (above it), from
  // where 128 bits still sufficed to where the power leaves the range.
  struct Sweep {
    // The powers behave like exp(-2^(k - 64)) and exp(-2^(k - 63)): at k = 64 they are about 1/e =
    // 0.368 and 1/e^2 = 0.135. At k = 78 the first is about e^-16384, far below the smallest
    // subnormal, so both columns end in +0.
    int k;
    std::uint16_t below_se;
    std::uint64_t below;  // (1 - 2^-64)^(2^k)
    std::uint16_t above_se;
    std::uint64_t above;  // (1 + 2^-63)^(-2^k)
  };
  const Sweep sweep[] = {
      {56, 0x3FFE, 0xFF007FD55FFDDE39, 0x3FFE, 0xFE01FEAB551127CC},
      {58, 0x3FFE, 0xFC07F55FF77D2494, 0x3FFE, 0xF81FAB5445AEBC8A},
      {60, 0x3FFE, 0xF07D5FDE38151E73, 0x3FFE, 0xE1EB51276C110C3C},
      {62, 0x3FFE, 0xC75F7CF564105743, 0x3FFE, 0x9B4597E37CB04FF4},
      {64, 0x3FFD, 0xBC5AB1B16779BE35, 0x3FFC, 0x8A95551DFC0E5D00},
      {66, 0x3FF9, 0x960AADC109E7A3BE, 0x3FF3, 0xAFE10820813D65E5},
      {68, 0x3FE7, 0xF1AADDD7742E56CC, 0x3FD0, 0xE42327BB0B23410E},
      {70, 0x3FA2, 0xCB4EA3990F265D46, 0x3F46, 0xA175CF9CD7D85895},
      {72, 0x3E8D, 0xCBAACAB56A74DF77, 0x3D1C, 0xA2084F6D90498C16},
      {74, 0x3A39, 0xCD1D09977435CADD, 0x3474, 0xA45784A7BCCA8290},
      {76, 0x28E9, 0xD3007FC4B1464F45, 0x11D4, 0xADE9D29E7BFEC64B},
      {78, 0x0000, 0x0000000000000000, 0x0000, 0x0000000000000000},
  };
  const Extended below = bits(0x3FFE, ~std::uint64_t{0}), above = bits(0x3FFF, top | 1);
  for (const Sweep& s : sweep) {
    EXPECT_TRUE(same(pow(below, two_to(s.k)), bits(s.below_se, s.below))) << "below 1, 2^" << s.k;
    EXPECT_TRUE(same(pow(above, -two_to(s.k)), bits(s.above_se, s.above))) << "above 1, 2^-" << s.k;
  }
  // Up to the largest exponent the type holds, the power saturates.
  const Extended largest = Extended::largest();
  // Values of 2^64 and more have no odd member in this format, so the largest exponent counts as
  // even and -1 raised to it is exactly 1. The other bases differ from 1 by at least one last
  // place, enough to drive the power to zero or infinity.
  const Case ends[] = {
      {"below 1 to the largest", pow(below, largest), Extended()},
      {"below 1 to minus the largest", pow(below, -largest), Extended::infinity()},
      {"above 1 to 2^16383", pow(above, two_to(16383)), Extended::infinity()},
      {"minus above 1 to 2^16383 (even)", pow(-above, two_to(16383)), Extended::infinity()},
      {"-1 to the largest (even)", pow(whole(-1), largest), whole(1)},
      {"-1 to minus the largest", pow(whole(-1), -largest), whole(1)},
      {"the smallest subnormal to minus 2^70", pow(bits(0, 1), -two_to(70)), Extended::infinity()},
  };
  check(std::begin(ends), std::end(ends));
}

}  // namespace
}  // namespace vx
