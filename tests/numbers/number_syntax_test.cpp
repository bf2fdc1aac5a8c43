// SPDX-License-Identifier: MIT
// The number syntax of typed entries and of parse_number: what each text
// gives at a double, a single and an integer prompt, and what parse_number
// makes of the start of a text.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "line_entry/line_entry.h"
#include "numbers/number_syntax.h"
#include "support/exact_decimal.h"

namespace vx::testing {
namespace {

// What an entry gives at one kind: a value, or the reason it is refused.
struct Outcome {
  EntryFault fault = EntryFault::none;
  double value = 0;
};

constexpr Outcome is(double v) {
  return {EntryFault::none, v};
}
constexpr Outcome redo{EntryFault::invalid, 0};
constexpr Outcome overflow{EntryFault::overflow, 0};
constexpr Outcome mismatch{EntryFault::type_mismatch, 0};

struct EntryCase {
  const char* text;
  Outcome as_double;
  Outcome as_single;
  Outcome as_integer;
};

std::ostream& operator<<(std::ostream& out, const EntryCase& c) {
  return out << '[' << c.text << ']';
}

class EntryTest : public ::testing::TestWithParam<EntryCase> {};

template <class T>
void expect_outcome(TextView text, const Outcome& expected, const char* kind) {
  const EntryValue<T> got = entry_value<T>(text);
  EXPECT_EQ(got.fault, expected.fault) << kind;
  if (expected.fault == EntryFault::none && got.fault == EntryFault::none) {
    // Bit for bit: the kind's rounding of the expected value.
    EXPECT_EQ(got.value, static_cast<T>(expected.value)) << kind;
    EXPECT_FALSE(std::signbit(static_cast<double>(got.value)) && got.value == 0) << kind;
  }
}

TEST_P(EntryTest, GivesTheValueOfItsKind) {
  const EntryCase& c = GetParam();
  expect_outcome<double>(c.text, c.as_double, "double");
  expect_outcome<float>(c.text, c.as_single, "single");
  expect_outcome<std::int16_t>(c.text, c.as_integer, "integer");
}

INSTANTIATE_TEST_SUITE_P(
    Decimal, EntryTest,
    ::testing::Values(
        // Enter alone, blanks only, numbers without mantissa digits: 0.
        EntryCase{"", is(0), is(0), is(0)}, EntryCase{"    ", is(0), is(0), is(0)},
        EntryCase{"-", is(0), is(0), is(0)}, EntryCase{"+", is(0), is(0), is(0)},
        EntryCase{".", is(0), is(0), is(0)}, EntryCase{"E5", is(0), is(0), is(0)},
        EntryCase{"-0", is(0), is(0), is(0)}, EntryCase{"-.e-", is(0), is(0), is(0)},
        // Blanks around and inside the number.
        EntryCase{" 12 ", is(12), is(12), is(12)}, EntryCase{"1 2", is(12), is(12), is(12)},
        EntryCase{"- 1 . 5 e 2", is(-150), is(-150), is(-150)},
        EntryCase{"1 e - 2", is(0.01), is(0.01), is(0)},
        // Signs, the point, exponent letters of either case.
        EntryCase{"+5", is(5), is(5), is(5)}, EntryCase{".5", is(0.5), is(0.5), is(0)},
        EntryCase{"5.", is(5), is(5), is(5)}, EntryCase{"1.5e3", is(1500), is(1500), is(1500)},
        EntryCase{"1.5D3", is(1500), is(1500), is(1500)},
        EntryCase{"1.5d+3", is(1500), is(1500), is(1500)},
        EntryCase{"15E-1", is(1.5), is(1.5), is(2)},
        // An exponent letter without digits is an exponent of 0.
        EntryCase{"5E", is(5), is(5), is(5)}, EntryCase{"5e-", is(5), is(5), is(5)},
        EntryCase{"0.1", is(0.1), is(0.1), is(0)},
        // The integer kind rounds halves to the even neighbour.
        EntryCase{"2.5", is(2.5), is(2.5), is(2)}, EntryCase{"3.5", is(3.5), is(3.5), is(4)},
        EntryCase{"-2.5", is(-2.5), is(-2.5), is(-2)},
        EntryCase{"-32768", is(-32768), is(-32768), is(-32768)},
        EntryCase{"-32768.5", is(-32768.5), is(-32768.5), is(-32768)},
        EntryCase{"32767.4999", is(32767.4999), is(32767.4999), is(32767)},
        EntryCase{"32767.5", is(32767.5), is(32767.5), overflow},
        EntryCase{"40000", is(40000), is(40000), overflow},
        EntryCase{"-32769", is(-32769), is(-32769), overflow},
        // Something other than blanks behind the number.
        EntryCase{"12abc", redo, redo, redo}, EntryCase{"1,5", redo, redo, redo},
        EntryCase{"1.2.3", redo, redo, redo}, EntryCase{"--5", redo, redo, redo},
        EntryCase{"5-", redo, redo, redo}, EntryCase{"1e5.3", redo, redo, redo},
        EntryCase{"1e5e2", redo, redo, redo}, EntryCase{"1e+-3", redo, redo, redo},
        EntryCase{"\t5", redo, redo, redo}, EntryCase{"1E400x", redo, redo, redo},
        // The ranges of the kinds.
        EntryCase{"1E400", overflow, overflow, overflow},
        EntryCase{"-1E400", overflow, overflow, overflow},
        EntryCase{"1E39", is(1e39), overflow, overflow},
        EntryCase{"1.7976931348623157E308", is(DBL_MAX), overflow, overflow},
        EntryCase{"1.797693134862316E308", overflow, overflow, overflow},
        EntryCase{"3.4028235E38", is(3.4028235e38), is(FLT_MAX), overflow},
        EntryCase{"-3.4028236E38", is(-3.4028236e38), overflow, overflow},
        // Too small: 0 or subnormal, never an error, never a negative zero.
        EntryCase{"1E-400", is(0), is(0), is(0)}, EntryCase{"-1E-400", is(0), is(0), is(0)},
        EntryCase{"4.9E-324", is(4.9e-324), is(0), is(0)},
        EntryCase{"1E-40", is(1e-40), is(1e-40), is(0)},
        EntryCase{"0E999999999999999999999", is(0), is(0), is(0)}));

INSTANTIATE_TEST_SUITE_P(
    SignificantDigits, EntryTest,
    ::testing::Values(
        // Beyond the 18th significant digit, digits count only for the magnitude.
        EntryCase{"1234567890123456789012345", is(1.23456789012345678e24),
                  is(1.23456789012345678e24), overflow},
        EntryCase{"0.000000000000000000001234567890123456789", is(1.23456789012345678e-21),
                  is(1.23456789012345678e-21), is(0)},
        EntryCase{"00000000000000000000000000012", is(12), is(12), is(12)},
        // 2^53 + 1 lies halfway between two doubles. The digits after the
        // 18th would tip it upwards, but they do not take part: the tie goes
        // to the even neighbour 2^53.
        EntryCase{"9007199254740993.0000001", is(9007199254740992.0), is(9007199254740992.0),
                  overflow},
        EntryCase{"9007199254740993.00000", is(9007199254740992.0), is(9007199254740992.0),
                  overflow},
        EntryCase{"9007199254740995", is(9007199254740996.0), is(9007199254740996.0), overflow},
        // 1 + 2^-24 is a double halfway between two singles: the single is the
        // even one, 1. A little more rounds up to 1 + 2^-23.
        EntryCase{"1.000000059604644775390625", is(1.000000059604644775390625), is(1.0), is(1)},
        EntryCase{"1.000000059604645", is(1.000000059604645), is(1.00000011920928955078125), is(1)},
        // 1 + 3 * 2^-24: the tie goes up to the even 1 + 2^-22.
        EntryCase{"1.000000178813934326171875", is(1.000000178813934326171875),
                  is(1.0000002384185791015625), is(1)}));

INSTANTIATE_TEST_SUITE_P(
    HexadecimalAndOctal, EntryTest,
    ::testing::Values(EntryCase{"&HFFFF", is(-1), is(-1), is(-1)},
                      EntryCase{"&H10", is(16), is(16), is(16)},
                      EntryCase{"&17", is(15), is(15), is(15)},
                      EntryCase{"&o17", is(15), is(15), is(15)},
                      EntryCase{"&O177777", is(-1), is(-1), is(-1)},
                      EntryCase{"&h7fff", is(32767), is(32767), is(32767)},
                      EntryCase{"&H8000", is(-32768), is(-32768), is(-32768)},
                      EntryCase{"  &HaB  ", is(171), is(171), is(171)},
                      // Wider than 16 bits: a 32-bit signed integer.
                      EntryCase{"&H10000", is(65536), is(65536), overflow},
                      EntryCase{"&H7FFFFFFF", is(2147483647), is(2147483648.0), overflow},
                      EntryCase{"&H80000000", is(-2147483648.0), is(-2147483648.0), overflow},
                      EntryCase{"&HFFFFFFFF", is(-1), is(-1), is(-1)},
                      EntryCase{"&37777777777", is(-1), is(-1), is(-1)},
                      EntryCase{"&H0000000000FFFF", is(-1), is(-1), is(-1)},
                      EntryCase{"&H100000000", overflow, overflow, overflow},
                      // No digits: 0. No blanks inside, no digits of another base.
                      EntryCase{"&H", is(0), is(0), is(0)}, EntryCase{"&", is(0), is(0), is(0)},
                      EntryCase{"&H 10", redo, redo, redo}, EntryCase{"& 17", redo, redo, redo},
                      EntryCase{"&18", redo, redo, redo}, EntryCase{"&HG", redo, redo, redo},
                      EntryCase{"-&H10", redo, redo, redo}));

INSTANTIATE_TEST_SUITE_P(
    TypeMarks, EntryTest,
    ::testing::Values(
        EntryCase{"12%", is(12), is(12), is(12)}, EntryCase{"12 %", is(12), is(12), is(12)},
        EntryCase{"-32768%", is(-32768), is(-32768), is(-32768)},
        EntryCase{"12#", is(12), is(12), is(12)}, EntryCase{"12.5!", is(12.5), is(12.5), is(12)},
        EntryCase{"1e2#", is(100), is(100), is(100)},
        EntryCase{"2147483647&", is(2147483647), is(2147483648.0), overflow},
        EntryCase{"-2147483648&", is(-2147483648.0), is(-2147483648.0), overflow},
        EntryCase{"&HFFFF%", is(-1), is(-1), is(-1)}, EntryCase{"&H10&", is(16), is(16), is(16)},
        // A type mark does not change the kind: 2.5! at an integer prompt is 2.
        EntryCase{"2.5#", is(2.5), is(2.5), is(2)},
        // Misplaced: % wants a plain integer of 16 bits, & one of 32 bits.
        EntryCase{"12.5%", mismatch, mismatch, mismatch},
        EntryCase{"1e2%", mismatch, mismatch, mismatch},
        EntryCase{"40000%", mismatch, mismatch, mismatch},
        EntryCase{"&H10000%", mismatch, mismatch, mismatch},
        EntryCase{"1.5&", mismatch, mismatch, mismatch},
        EntryCase{"2147483648&", mismatch, mismatch, mismatch},
        EntryCase{"1E400%", overflow, overflow, overflow},
        // Only one mark, and nothing but blanks behind it.
        EntryCase{"12%%", redo, redo, redo}, EntryCase{"12% 3", redo, redo, redo},
        EntryCase{"12.5%x", redo, redo, redo}, EntryCase{"&H10 %", redo, redo, redo},
        EntryCase{"12 # ", is(12), is(12), is(12)}));

// --- The nearest double, against exact expansions -----------------------------
//
// The double read from a text must be the one whose rounding interval holds
// the text's value: from the midpoint to its lower neighbour to the midpoint
// to its upper one, a midpoint itself only for an even significand. At or
// beyond the midpoint above the largest double the text overflows; at or
// below half the smallest subnormal it is 0. The hard texts lie within a
// digit of a midpoint.

const DigitsAndPoint& overflow_edge() {
  static const DigitsAndPoint edge = exact_digits((std::uint64_t{1} << 54) - 1, 970);
  return edge;
}

const DigitsAndPoint& zero_edge() {
  static const DigitsAndPoint edge = exact_digits(1, -1075);
  return edge;
}

void expect_nearest_double(const DigitsAndPoint& x) {
  const std::string text = "." + x.digits + "E" + std::to_string(x.point);
  const NumberScan scan = scan_number(text);
  ASSERT_EQ(scan.end, text.size()) << text;
  if (scan.fault == NumberScan::Fault::overflow) {
    EXPECT_GE(compare(x, overflow_edge()), 0) << text << " overflows";
    return;
  }
  ASSERT_EQ(scan.fault, NumberScan::Fault::none) << text;
  EXPECT_LT(compare(x, overflow_edge()), 0) << text << " should overflow";
  if (scan.value == 0) {
    EXPECT_LE(compare(x, zero_edge()), 0) << text << " read as 0";
    return;
  }
  const auto [m, e] = binary_value(scan.value);
  const bool even = m % 2 == 0;
  // Below a power of two the neighbour is half as far away.
  const DigitsAndPoint lower = m == std::uint64_t{1} << 52 && e > -1074
                                   ? exact_digits(4 * m - 1, e - 2)
                                   : exact_digits(2 * m - 1, e - 1);
  const DigitsAndPoint upper = exact_digits(2 * m + 1, e - 1);
  const int from_lower = compare(x, lower), to_upper = compare(upper, x);
  EXPECT_TRUE(from_lower > 0 || (from_lower == 0 && even))
      << text << " read as " << std::hexfloat << scan.value << ", below its interval";
  EXPECT_TRUE(to_upper > 0 || (to_upper == 0 && even))
      << text << " read as " << std::hexfloat << scan.value << ", above its interval";
}

// The first `keep` digits of a value, and the same raised by one in the last.
void expect_both_sides(DigitsAndPoint x, std::size_t keep) {
  if (x.digits.size() > keep) x.digits.resize(keep);
  drop_trailing_zeros(x);
  expect_nearest_double(x);
  raise_last_digit(x);
  expect_nearest_double(x);
}

TEST(NumberSyntaxRounding, ReadsTheNearestDouble) {
  // The edges of the range, and midpoints with few digits, exact ties.
  for (std::size_t keep = 1; keep <= 18; ++keep) {
    expect_both_sides(overflow_edge(), keep);
    expect_both_sides(zero_edge(), keep);
    expect_both_sides(exact_digits(1, -1022), keep);  // the smallest normal
    expect_both_sides(exact_digits((std::uint64_t{1} << 53) - 1, -1075), keep);  // just below it
  }
  expect_nearest_double({"9007199254740993", 16});  // 2^53 + 1
  expect_nearest_double({"9007199254740995", 16});  // 2^53 + 3

  std::mt19937_64 random(20261224);
  const auto any_double = [&] {
    for (;;) {
      std::uint64_t bits = random() >> 1;
      if (random() % 3 == 0) bits &= (std::uint64_t{1} << 52) - 1;  // subnormal
      if (random() % 3 == 0)  // everyday magnitudes, about 10^-20 to 10^20
        bits = (bits & ((std::uint64_t{1} << 52) - 1)) | (957 + random() % 133) << 52;
      if (bits != 0 && bits < 0x7FF0000000000000) return value_of_bits<double>(bits);
    }
  };
  for (std::size_t i = pattern_count(); i > 0 && !HasFailure(); --i) {
    if (i % 2 == 0) {
      // Any text of up to 18 digits, from below 0 to beyond the largest double.
      DigitsAndPoint x{std::string(1, static_cast<char>('1' + random() % 9)),
                       static_cast<int>(random() % 650) - 335};
      for (std::size_t n = random() % 18; n > 0; --n)
        x.digits += static_cast<char>('0' + random() % 10);
      drop_trailing_zeros(x);
      expect_nearest_double(x);
    } else {
      // Either side of the midpoint above a double, cut to 1 to 18 digits.
      const auto [m, e] = binary_value(any_double());
      expect_both_sides(exact_digits(2 * m + 1, e - 1), 1 + random() % 18);
    }
  }
}

struct ParseCase {
  const char* text;
  double value;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheNumberAtTheStart) {
  EXPECT_EQ(parse_number(GetParam().text), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTest,
                         ::testing::Values(ParseCase{"12abc", 12}, ParseCase{"abc", 0},
                                           ParseCase{"1,5", 1}, ParseCase{"-", 0}, ParseCase{"", 0},
                                           ParseCase{" 1 2 x", 12}, ParseCase{"1.2.3", 1.2},
                                           ParseCase{"--5", 0}, ParseCase{"5-3", 5},
                                           ParseCase{"1e5.3", 100000}, ParseCase{"1.5e3e2", 1500},
                                           ParseCase{"12%x", 12}, ParseCase{"&H1G", 1},
                                           ParseCase{"&HFFFF", -1},
                                           ParseCase{"  -7.25 dB", -7.25}));

TEST(ParseNumber, ASingleCharacterIsADigitOrZero) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    const double expected = c >= '0' && c <= '9' ? c - '0' : 0;
    EXPECT_EQ(parse_number(TextView(&c, 1)), expected) << "code " << code;
  }
}

TEST(ParseNumber, EndsTheProgramOnAHugeValueOrAMisplacedMark) {
  const auto fault_of = [](TextView text) -> std::optional<Fault> {
    try {
      parse_number(text);
    } catch (const Fault& fault) {
      return fault;
    }
    return std::nullopt;
  };
  EXPECT_EQ(fault_of("1E400")->kind, ErrorKind::overflow);
  EXPECT_EQ(fault_of("&H100000000")->kind, ErrorKind::overflow);
  EXPECT_EQ(fault_of("1.5%")->kind, ErrorKind::type_mismatch);
  EXPECT_EQ(fault_of("2147483648&")->kind, ErrorKind::type_mismatch);
  EXPECT_FALSE(fault_of("1E308"));
  EXPECT_FALSE(fault_of("1E39"));  // a double, whatever a single could hold
}

TEST(ParseNumber, ReportsThePlaceOfItsCaller) {
  const unsigned line = __LINE__ + 2;
  try {
    parse_number("1E999");
    FAIL() << "no fault";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.place, CodePlace::of(SourceSite{__FILE__, line}));
  }
}

// The host's rounding mode is left as another part of a process may have set
// it: a single or an integer entry still rounds halfway values to the even
// neighbour.
TEST(EntryRounding, DoesNotDependOnTheHostsRoundingMode) {
  struct SingleCase {
    const char* text;
    float value;
  } singles[] = {
      {"16777217", 16777216.0f},  // halfway between two singles
      {"16777219", 16777220.0f},
      {"-16777217", -16777216.0f},
      {"0.1", 0.1f},
  };
  struct IntegerCase {
    const char* text;
    std::int16_t value;
  } integers[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"0.5", 0}, {"32767.4", 32767}};
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const SingleCase& c : singles) {
      const EntryValue<float> got = entry_value<float>(c.text);
      EXPECT_EQ(got.fault, EntryFault::none) << c.text;
      EXPECT_EQ(got.value, c.value) << c.text << " in mode " << mode;
    }
    for (const IntegerCase& c : integers) {
      const EntryValue<std::int16_t> got = entry_value<std::int16_t>(c.text);
      EXPECT_EQ(got.fault, EntryFault::none) << c.text;
      EXPECT_EQ(got.value, c.value) << c.text << " in mode " << mode;
    }
  }
  std::fesetround(FE_TONEAREST);
}

struct TrimCase {
  const char* text;
  const char* trimmed;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, RemovesLeadingBlanksOnly) {
  EXPECT_EQ(trim_left(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Texts, TrimTest,
                         ::testing::Values(TrimCase{"  -3 ", "-3 "}, TrimCase{"   ", ""},
                                           TrimCase{"", ""}, TrimCase{"\t 3", "\t 3"},
                                           TrimCase{"x  ", "x  "}));

}  // namespace
}  // namespace vx::testing
