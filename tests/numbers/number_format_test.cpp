// SPDX-License-Identifier: MIT
// The text of a printed number: the worked examples, a comparison with an exact
// decimal expansion on random bit patterns, and the printed item's blank.
#include "numbers/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <version>

#include "numbers/decimal_conversion.h"
#include "support/console_fixture.h"
#include "support/exact_decimal.h"

namespace vx::testing {
namespace {

// --- Worked examples ---------------------------------------------------------

struct Example {
  // Each row's text is formatted while the table is built; this label identifies the row when the
  // comparison fails. The expected text starts with a minus or, for values that are not negative,
  // a blank.
  const char* what;
  Text actual;
  Text expected;
};

TEST(NumberText, WorkedExamples) {
  // The kind of the argument picks the overload and with it the digit limit, so these thirds are
  // divided in single arithmetic and the next ones in double.
  const float third_f = 1.0f / 3.0f, two_thirds_f = 2.0f / 3.0f;
  const double third = 1.0 / 3.0, two_thirds = 2.0 / 3.0, seventh = 1.0 / 7.0;
  // With k digits, the point after position p and a limit n of 7 for singles or 16 for doubles,
  // the plain form needs p <= n and k - p <= n. For 0.0001234f k is 4 and p is -3, so 7 places
  // just fit; 0.00012345f would need 8 and gets an exponent. The same number as a double stays
  // plain because its limit is 16.
  const Example examples[] = {
      {"single 0", format_number(0.0f), " 0"},
      {"single -0", format_number(-0.0f), " 0"},
      {"single 1", format_number(1.0f), " 1"},
      {"single -1", format_number(-1.0f), "-1"},
      {"single 0.5", format_number(0.5f), " .5"},
      {"single -0.25", format_number(-0.25f), "-.25"},
      {"single 0.1", format_number(0.1f), " .1"},
      {"single 2/3", format_number(two_thirds_f), " .6666667"},
      {"single 1/3", format_number(third_f), " .3333333"},
      {"single 6.28", format_number(6.28f), " 6.28"},
      {"single -1234.5678", format_number(-1234.5678f), "-1234.568"},
      {"single 1000000", format_number(1000000.0f), " 1000000"},
      {"single 1234567", format_number(1234567.0f), " 1234567"},
      {"single 12345678", format_number(12345678.0f), " 1.234568E+07"},
      {"single 10000000", format_number(10000000.0f), " 1E+07"},
      {"single 16777217", format_number(16777217.0f), " 1.677722E+07"},
      {"single 0.0001234", format_number(0.0001234f), " .0001234"},
      {"single 0.00012345", format_number(0.00012345f), " 1.2345E-04"},
      {"single 0.0000001", format_number(0.0000001f), " .0000001"},
      {"single 0.00000007", format_number(0.00000007f), " 7E-08"},
      {"single 0.00000001", format_number(0.00000001f), " 1E-08"},
      {"largest single", format_number(std::numeric_limits<float>::max()), " 3.402823E+38"},
      {"smallest subnormal single", format_number(std::numeric_limits<float>::denorm_min()),
       " 1.401298E-45"},
      {"single 1.9999999", format_number(1.9999999f), " 2"},
      {"single 0.00012345 as a double", format_number(0.00012345), " .00012345"},
      {"double 0.1", format_number(0.1), " .1"},
      {"double 2", format_number(2.0), " 2"},
      {"double -0.5", format_number(-0.5), "-.5"},
      {"double -0", format_number(-0.0), " 0"},
      {"double 1/3", format_number(third), " .3333333333333333"},
      {"double 2/3", format_number(two_thirds), " .6666666666666666"},
      {"double 1/7", format_number(seventh), " .1428571428571428"},
      {"double 0.01/3", format_number(0.01 / 3.0), " 3.333333333333334D-03"},
      {"single 1.58 held as a double", format_number(static_cast<double>(1.58f)),
       " 1.580000042915344"},
      {"double 1.58", format_number(1.58), " 1.58"},
      {"double 1592.3567", format_number(1592.3567), " 1592.3567"},
      {"double 0.00000000015", format_number(0.00000000015), " .00000000015"},
      {"double 0.000000000000000025", format_number(0.000000000000000025), " 2.5D-17"},
      {"double 1e15", format_number(1e15), " 1000000000000000"},
      {"double 1e16", format_number(1e16), " 1D+16"},
      {"double 12345678901234567", format_number(12345678901234567.0), " 1.234567890123457D+16"},
      {"double 1e100", format_number(1e100), " 1D+100"},
      {"double -1.5e-300", format_number(-1.5e-300), "-1.5D-300"},
      {"largest double", format_number(std::numeric_limits<double>::max()),
       " 1.797693134862316D+308"},
      {"smallest subnormal double", format_number(std::numeric_limits<double>::denorm_min()),
       " 4.940656458412465D-324"},
      // A tie at the 17th digit goes up, to the odd neighbour too.
      {"double 1234567890123456.5", format_number(1234567890123456.5), " 1234567890123457"},
      {"double -1000000000000002.5", format_number(-1000000000000002.5), "-1000000000000003"},
      {"double 1999999999999999.5", format_number(1999999999999999.5), " 2000000000000000"},
      {"integer 0", format_number(std::int16_t{0}), " 0"},
      {"integer 5", format_number(std::int16_t{5}), " 5"},
      {"integer 32767", format_number(std::int16_t{32767}), " 32767"},
      {"integer -32768", format_number(std::int16_t{-32768}), "-32768"},
  };
  for (const Example& e : examples) EXPECT_EQ(e.actual, e.expected) << e.what;
}

// --- Comparison with the exact decimal expansion -------------------------------

// The exact value of a non-zero finite double's magnitude rounded half up to
// 16 digits (all kept), worked out from its significand and exponent with
// whole-number arithmetic.
DigitsAndPoint exact_sixteen(double value) {
  // The value must be finite and not zero: zero has no leading digit for the sixteen to start
  // from.
  const auto [m, e] = binary_value(value);
  DigitsAndPoint d = exact_digits(m, e);
  round_half_up(d, 16);
  return d;
}

// The digits a number text must show; `single` cuts the 16 digits to 7.
DigitsAndPoint expected_digits(double value, bool single) {
  // A single is rounded twice, first to 16 digits and then to 7, and that can differ from rounding
  // once. Digits 1.2345674999999996 become 1.234567500000000 and then 1.234568, where a direct cut
  // to 7 would give 1.234567.
  DigitsAndPoint d = exact_sixteen(value);
  if (single) round_half_up(d, 7);
  // Zeros go last, after all rounding, because rounding up can create new ones: 1.9999999 cut to 7
  // digits is 2.000000 and must compare as the single digit 2.
  drop_trailing_zeros(d);
  return d;
}

// Reads the digits and the point position back from a number text, checking
// the layout rules on the way. Failures name the text.
DigitsAndPoint read_text(const Text& text, char mark, int n) {
  // The value read is 0.digits times 10^point, so 6.28 gives digits 628 and point 1, and .05 gives
  // digits 5 and point -1.
  DigitsAndPoint d;
  // The first character is the sign column; the caller has already checked it.
  const std::string body = text.substr(1);
  const auto at_mark = body.find(mark);
  if (at_mark != std::string::npos) {
    const std::string mantissa = body.substr(0, at_mark);
    const std::string exponent = body.substr(at_mark + 1);
    EXPECT_TRUE(exponent[0] == '+' || exponent[0] == '-') << text;
    const int x = std::stoi(exponent.substr(1));
    // Exponents are padded to two digits and use three from 100 on, as in D-03 and D+308.
    EXPECT_EQ(exponent.size() - 1, x >= 100 ? 3u : 2u) << text;
    d.digits = mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
      EXPECT_EQ(mantissa[1], '.') << text;
      // A point after the first digit must be followed by at least one more, so 1.E+07 would fail.
      EXPECT_GT(mantissa.size(), 2u) << text;
      d.digits += mantissa.substr(2);
    }
    // The mantissa has one digit before its point, hence the extra 1: 2.5D-17 is 0.25 * 10^-16, so
    // point is -16.
    d.point = (exponent[0] == '-' ? -x : x) + 1;
    const int k = static_cast<int>(d.digits.size());
    // An exponent is right only where the plain form does not fit. 1.2345E-04 has k = 5 and point
    // = -3, which needs 8 places against a limit of 7.
    EXPECT_FALSE(d.point <= n && k - d.point <= n) << text << ": fits the fixed form";
  } else if (body[0] == '.') {
    // The search starts behind the point, so first - 1 is the count of zeros there: .0001234 gives
    // first = 4 and point = -3.
    const auto first = body.find_first_not_of('0', 1);
    d.digits = body.substr(first);
    d.point = -static_cast<int>(first - 1);
  } else if (const auto dot = body.find('.'); dot != std::string::npos) {
    d.digits = body.substr(0, dot) + body.substr(dot + 1);
    d.point = static_cast<int>(dot);
  } else {
    d.digits = body;
    // The point is taken before the zeros are trimmed; afterwards 1000000 would be just the digit
    // 1 and its size would no longer tell the magnitude.
    d.point = static_cast<int>(body.size());
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  }
  EXPECT_EQ(d.digits.find_first_not_of("0123456789"), std::string::npos) << text;
  // Catches a zero written before the point, such as 0.5. Zero itself would fail here too, so
  // callers pass nonzero values.
  EXPECT_NE(d.digits.front(), '0') << text;
  return d;
}

// Bit patterns of one floating kind: every class of value, weighted towards
// the ones that break digit generators.
template <typename Bits>
class Patterns {
 public:
  // The stored significand bits, without the implied leading 1; the layout constants below follow
  // from the width of Bits in the same way.
  static constexpr int significand_bits = std::is_same_v<Bits, std::uint64_t> ? 52 : 23;
  static constexpr int exponent_mask = std::is_same_v<Bits, std::uint64_t> ? 0x7FF : 0xFF;
  static constexpr int bias = std::is_same_v<Bits, std::uint64_t> ? 1023 : 127;
  static constexpr Bits significand_mask = (Bits{1} << significand_bits) - 1;
  using Value = std::conditional_t<std::is_same_v<Bits, std::uint64_t>, double, float>;

  // The sequence depends on the seed alone: the engine's output is fixed by the standard, and the
  // draws are reduced with % rather than with a library distribution, whose results may differ
  // between libraries.
  explicit Patterns(std::uint64_t seed) : random_(seed) {}

  // Draws until it has a finite value other than zero, which is what the exact expansion can
  // handle.
  Value next() {
    for (;;) {
      const Bits raw = static_cast<Bits>(random_());
      // Shifting down and back up keeps just the top bit, so the cases below can replace the
      // exponent without losing the random sign.
      const Bits sign = raw >> (sizeof(Bits) * 8 - 1) << (sizeof(Bits) * 8 - 1);
      Bits bits = raw;
      switch (random_() % 4) {
        case 0:  // anything
          break;
        case 1:  // subnormal
          bits = sign | (raw & significand_mask);
          break;
        case 2:  // everyday magnitudes, about 10^-20 to 10^20
          // The exponent field runs from bias - 66 to bias + 66, giving powers of two from 2^-66
          // to 2^66. For singles that is 61 to 193, clear of both the subnormal and the infinity
          // field.
          bits = sign | (raw & significand_mask) |
                 static_cast<Bits>(bias - 66 + static_cast<int>(random_() % 133))
                     << significand_bits;
          break;
        case 3:
          // Returns past the filter below, which a tie does not need: k is at least 1 and the
          // scaled value stays finite.
          return tie();
      }
      const auto exponent = static_cast<int>((bits >> significand_bits) & exponent_mask);
      const Value v = value_of_bits<Value>(bits);
      // An exponent field of all ones is an infinity or a not-a-number. The second test drops both
      // zeros, which arise when the exponent and significand bits are all clear.
      if (exponent != exponent_mask && v != 0) return v;
    }
  }

 private:
  // A value whose exact expansion has exactly 17 digits, the last a 5: odd k
  // over 2^f with k times 5^f between 10^16 and 10^17.
  Value tie() {
    // k / 2^f equals k * 5^f / 10^f, and an odd multiple of 5^f ends in 5. For f = 1, k =
    // 2469135780246913 gives 12345678901234565, that is 1234567890123456.5. Singles need f of at
    // least 13, because k stays below 2^24 and 2^24 * 5^12 does not reach 10^16.
    const int lowest_f = std::is_same_v<Value, double> ? 1 : 13;
    const auto k_limit = (std::uint64_t{1} << (significand_bits + 1)) - 1;
    for (;;) {
      // f stops at 24: 5^24 is about 5.96 * 10^16 and still leaves room for k = 1, while 5^25
      // already exceeds 10^17.
      const int f = lowest_f + static_cast<int>(random_() % static_cast<unsigned>(25 - lowest_f));
      std::uint64_t five_f = 1;
      for (int i = 0; i < f; ++i) five_f *= 5;
      // Division rounded up, so that lo * 5^f is not below 10^16; hi is rounded down for the
      // matching reason. hi is also held to k_limit so that k fits the significand and converts
      // exactly.
      const std::uint64_t lo = (10'000'000'000'000'000ULL + five_f - 1) / five_f;
      const std::uint64_t hi =
          std::min<std::uint64_t>((100'000'000'000'000'000ULL - 1) / five_f, k_limit);
      if (lo > hi) continue;
      // Setting the last bit makes k odd but can lift it one past an even hi, so the bound is
      // tested again before k is used.
      const std::uint64_t k = (lo + random_() % (hi - lo + 1)) | 1;
      if (k > hi) continue;
      const Value v = std::ldexp(static_cast<Value>(k), -f);
      return random_() % 2 ? -v : v;
    }
  }

  std::mt19937_64 random_;
};

template <typename Value>
void expect_matches_expansion(Value v) {
  constexpr bool single = std::is_same_v<Value, float>;
  const Text text = format_number(v);
  // The ASSERTs leave this function but not the caller's loop; the pattern loops therefore ask
  // HasFailure themselves.
  ASSERT_LE(text.size(), single ? longest_single_text : longest_double_text) << text;
  ASSERT_EQ(text[0], std::signbit(v) ? '-' : ' ') << text;
  // Widening a single to double is exact, so one expansion routine serves both kinds.
  const double magnitude = std::fabs(static_cast<double>(v));
  EXPECT_EQ(read_text(text, single ? 'E' : 'D', single ? 7 : 16),
            expected_digits(magnitude, single))
      << std::hexfloat << v << " printed as [" << text << "]";
  // The slow way, which the quick one leaves its hardest cases to, on its own.
  const DecimalDigits slow = sixteen_digits_exactly(magnitude);
  // The slow routine gives a whole number with all sixteen digits, so it is compared before any
  // cut to seven or dropping of zeros.
  EXPECT_EQ((DigitsAndPoint{std::to_string(slow.digits), slow.point}), exact_sixteen(magnitude))
      << std::hexfloat << v;
}

template <typename Value>
std::vector<Value> extremes() {
  using L = std::numeric_limits<Value>;
  // Includes both sides of two boundaries: the largest subnormal next to the smallest normal, and
  // the value just below 1 next to 1.
  std::vector<Value> values = {L::denorm_min(), L::min() - L::denorm_min(),  L::min(), L::max(),
                               L::epsilon(),    Value(1) - L::epsilon() / 2, Value(1), Value(9.5),
                               Value(0.05)};
  // The count is fixed before the loop, since the loop appends to the vector it reads.
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) values.push_back(-values[i]);
  // The lowest exponent is that of the smallest subnormal: -1021 - 53 = -1074 for doubles and -125
  // - 24 = -149 for singles. Powers of two matter because the gap to the neighbour below is, in
  // the normal range, half the gap above.
  for (int e = L::min_exponent - L::digits; e < L::max_exponent; ++e)
    values.push_back(std::ldexp(Value(1), e));
  return values;
}

class NumberTextExpansion : public ::testing::Test {
 protected:
  static constexpr std::uint64_t seed = 20240611;
};

TEST_F(NumberTextExpansion, DoublesMatchTheExactDigits) {
  for (double v : extremes<double>()) expect_matches_expansion(v);
  Patterns<std::uint64_t> patterns(seed);
  // Stops at the first failure, so one broken rule does not print a message for each remaining
  // pattern.
  for (std::size_t i = pattern_count(); i > 0 && !HasFailure(); --i)
    expect_matches_expansion(patterns.next());
}

TEST_F(NumberTextExpansion, SinglesMatchTheExactDigitsCutToSeven) {
  for (float v : extremes<float>()) expect_matches_expansion(v);
  Patterns<std::uint32_t> patterns(seed);
  for (std::size_t i = pattern_count(); i > 0 && !HasFailure(); --i)
    expect_matches_expansion(patterns.next());
}

// Every positive single, on demand (VX_ALL_SINGLES=1; a few minutes on all
// cores): the sign only adds the minus, so the magnitudes are the whole kind.
TEST_F(NumberTextExpansion, EverySingleOnDemand) {
  if (std::getenv("VX_ALL_SINGLES") == nullptr) GTEST_SKIP() << "set VX_ALL_SINGLES=1 to run";
  // Positive singles in order of value have consecutive bit patterns, so counting up from 1 meets
  // each finite one once; end itself is excluded.
  constexpr std::uint32_t first = 1, end = 0x7F800000;  // the smallest subnormal to infinity
  // hardware_concurrency may return 0 when the count is unknown, and without the max no thread
  // would start and the test would pass having checked nothing.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([=] {
      // Thread t takes every threads-th pattern from first + t, so the shares are disjoint and
      // together complete. A failure in one thread ends the others at their next test.
      for (std::uint32_t bits = first + t; bits < end && !HasFailure(); bits += threads)
        expect_matches_expansion(value_of_bits<float>(bits));
    });
  }
  // Each thread must be joined before the vector goes out of scope; destroying a joinable
  // std::thread ends the program.
  for (std::thread& w : workers) w.join();
}

// The conversions this binary was built with: the library's where it has
// them; the program's own in the second test binary, built with
// VX_OWN_CONVERSIONS, whose copy of them must stand in for the core's.
TEST(DecimalConversions, AreTheOnesThisBuildChose) {
#if defined(VX_OWN_CONVERSIONS) || !defined(__cpp_lib_to_chars)
  EXPECT_FALSE(library_conversions_in_use());
#else
  EXPECT_TRUE(library_conversions_in_use());
#endif
}

// --- The printed item ----------------------------------------------------------

using PrintNumber = ConsoleFixture;

TEST_F(PrintNumber, AddsOneBlankThatCountsInTheFitTest) {
  // [ 123] and its blank are 5 characters: they fill columns 76 to 80 ...
  console->set_cursor(5, 76);
  print_number(*console, std::int16_t{123}, LineEnd::stay);
  EXPECT_EQ(row(5), std::string(75, ' ') + " 123");
  // Column 81 means the row is full but the move to the next one has not happened yet.
  EXPECT_EQ(cursor(), std::make_pair(5, 81));
  // ... and from column 77 they go to the next row.
  console->set_cursor(7, 77);
  print_number(*console, std::int16_t{123}, LineEnd::stay);
  EXPECT_EQ(row(7), "");
  EXPECT_EQ(row(8), " 123");
  EXPECT_EQ(cursor(), std::make_pair(8, 6));
}

TEST_F(PrintNumber, TextBehindANumberStaysOnItsRowOrMovesOn) {
  console->set_cursor(3, 1);
  console->print_text("The current in Ampere is =", LineEnd::stay);
  print_number(*console, 0.5, LineEnd::stay);
  console->print_text("A", LineEnd::new_line);
  EXPECT_EQ(row(3), "The current in Ampere is = .5 A");
  EXPECT_EQ(cursor(), std::make_pair(4, 1));

  // The number takes 23 characters and its blank one more, columns 56 to 79. That leaves just
  // column 80, too little for the three letters of the next text.
  console->set_cursor(10, 56);
  print_number(*console, std::numeric_limits<double>::max(), LineEnd::stay);  // 24 characters
  console->print_text("Ohm", LineEnd::new_line);
  EXPECT_EQ(row(10), std::string(55, ' ') + " 1.797693134862316D+308");
  EXPECT_EQ(row(11), "Ohm");
}

TEST_F(PrintNumber, EachKindPrintsItsOwnText) {
  // The colour marks cells that were really written. The text of zero fills columns 1 and 2, so
  // the blank looked at below is in column 3.
  console->set_colour(14, 1);
  console->set_cursor(1, 1);
  print_number(*console, 1.58f, LineEnd::new_line);
  print_number(*console, static_cast<double>(1.58f), LineEnd::new_line);
  print_number(*console, -0.0, LineEnd::new_line);
  EXPECT_EQ(row(1), " 1.58");
  EXPECT_EQ(row(2), " 1.580000042915344");
  EXPECT_EQ(row(3), " 0");
  EXPECT_EQ(cell(3, 3).fg, 14);  // the blank behind is written, not skipped
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

// --- Where the numbers went ------------------------------------------------------

using PrintedNumbers = ConsoleFixture;

struct Shown {
  int row, column;
  std::string text;
  NumberKind kind;
  double value;
  // Compares kind and value along with the place and text, so a single and a double that both
  // print as .1 are still told apart.
  friend bool operator==(const Shown&, const Shown&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.row << ":" << s.column << " '" << s.text << "' " << static_cast<int>(s.kind)
               << " " << s.value;
  }
};

std::vector<Shown> shown(const Console& console) {
  std::vector<Shown> out;
  for (const PrintedNumber& n : console.shown_numbers())
    out.push_back({n.row, n.column, n.text, n.kind, n.value});
  return out;
}

TEST_F(PrintedNumbers, KeepEachKindWhereItsTextStarts) {
  console->set_cursor(3, 1);
  console->print_text("R =", LineEnd::stay);
  // The label ends in column 3, so this number starts in 4. Three characters and the blank fill 4
  // to 7, which puts the next one in column 8.
  print_number(*console, 0.1, LineEnd::stay);
  print_number(*console, 0.1f, LineEnd::new_line);
  print_number(*console, std::int16_t{-7}, LineEnd::stay);
  // A number that does not fit the rest of the row starts the next one.
  console->set_cursor(9, 70);
  print_number(*console, std::numeric_limits<double>::max(), LineEnd::stay);
  EXPECT_EQ(shown(*console),
            (std::vector<Shown>{
                {3, 4, " .1", NumberKind::double_precision, 0.1},
                {3, 8, " .1", NumberKind::single_precision, static_cast<double>(0.1f)},
                {4, 1, "-7", NumberKind::integer, -7},
                {10, 1, " 1.797693134862316D+308", NumberKind::double_precision,
                 std::numeric_limits<double>::max()},
            }));
}

TEST_F(PrintedNumbers, GoWhenTheirCellsAreCoveredOrCleared) {
  console->set_cursor(2, 10);
  // Five characters and a blank fill columns 10 to 15, so the second number starts in 16 and is
  // untouched by the x written into column 12.
  print_number(*console, 12.5, LineEnd::stay);
  print_number(*console, 3.0, LineEnd::stay);
  console->set_cursor(2, 12);
  console->print_text("x", LineEnd::stay);  // inside the first: it goes
  console->set_cursor(5, 1);
  print_number(*console, 1.0, LineEnd::stay);
  console->set_cursor(5, 1);
  print_number(*console, 2.0, LineEnd::stay);  // the same place: the later one
  console->set_cursor(6, 1);
  print_number(*console, 4.0, LineEnd::stay);
  console->set_cursor(6, 1);
  print_number(*console, 4.0, LineEnd::stay);  // the same text again: once
  EXPECT_EQ(shown(*console), (std::vector<Shown>{
                                 {2, 16, " 3", NumberKind::double_precision, 3},
                                 {5, 1, " 2", NumberKind::double_precision, 2},
                                 {6, 1, " 4", NumberKind::double_precision, 4},
                             }));
  console->print_text("\f", LineEnd::stay);  // form feed: the window cleared
  EXPECT_TRUE(shown(*console).empty());
  print_number(*console, 5.0, LineEnd::stay);
  console->clear_screen();
  EXPECT_TRUE(shown(*console).empty());
}

TEST_F(PrintedNumbers, FollowTheWindowAsItScrolls) {
  console->set_cursor(25, 1);  // below the window: it never scrolls
  print_number(*console, 25.0, LineEnd::stay);
  console->set_cursor(23, 1);
  print_number(*console, 1.0, LineEnd::new_line);
  // The line end on row 24 moves the window up by one: the 1 goes from row 23 to 22 and the 2 from
  // row 24 to 23, while row 25 keeps its place.
  print_number(*console, 2.0, LineEnd::new_line);  // from row 24: a scroll
  EXPECT_EQ(shown(*console), (std::vector<Shown>{
                                 {22, 1, " 1", NumberKind::double_precision, 1},
                                 {23, 1, " 2", NumberKind::double_precision, 2},
                                 {25, 1, " 25", NumberKind::double_precision, 25},
                             }));
  // The cursor stands on row 24, so each of these scrolls by one row. 22 of them bring the 2 from
  // row 23 to row 1 and push the 1 off the top.
  for (int i = 0; i < 22; ++i) console->new_line();
  EXPECT_EQ(shown(*console), (std::vector<Shown>{
                                 {1, 1, " 2", NumberKind::double_precision, 2},
                                 {25, 1, " 25", NumberKind::double_precision, 25},
                             }));
  // Plain output from row 24 reaches row 25, then scrolls all 25 rows.
  console->write_plain("\r\n\r\n");
  EXPECT_EQ(shown(*console), (std::vector<Shown>{
                                 {24, 1, " 25", NumberKind::double_precision, 25},
                             }));
}

}  // namespace
}  // namespace vx::testing
