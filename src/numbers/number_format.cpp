// SPDX-License-Identifier: MIT
#include "numbers/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "numbers/decimal_conversion.h"

namespace vx {

namespace {

__extension__ typedef unsigned __int128 uint128;

static_assert(std::endian::native == std::endian::little, "digit bytes are read as words");

constexpr std::uint64_t ten_to_16 = 10'000'000'000'000'000ULL;

// --- The fast way -------------------------------------------------------------
//
// The magnitude v is scaled by a power of ten 10^q into [10^16, 10^18) with a
// 128-bit approximation of 10^q, and its whole part rounded half up at the
// 17th digit gives the 16 digits. The approximation is off by less than
// 2^-127 of the power, far less than the 64 fraction bits kept, so the
// rounding is certain unless the value lies within a hair of a half-way
// point; then the exact way (decimal_conversion.cpp) decides.

// 10^q is about p * 2^(exponent - 127), 2^127 <= p < 2^128.
struct PowerOfTen {
  std::uint64_t high;
  std::uint64_t low;
  int exponent;
};

constexpr int lowest_power = -300;
constexpr int highest_power = 345;

// Worked out once at compile time with a 256-bit mantissa, rounded to 128.
constexpr std::array<PowerOfTen, highest_power - lowest_power + 1> powers_of_ten = [] {
  std::array<PowerOfTen, highest_power - lowest_power + 1> table{};
  // A 256-bit mantissa m, most significant limb last, with its top bit set;
  // the power is m * 2^(exponent - 255).
  struct Mantissa {
    std::array<std::uint64_t, 4> w;
    int exponent;
  };
  const auto rounded = [](const Mantissa& m) {
    PowerOfTen p{m.w[3], m.w[2], m.exponent};
    if (m.w[1] >> 63) {
      if (++p.low == 0 && ++p.high == 0) {
        p.high = std::uint64_t{1} << 63;
        ++p.exponent;
      }
    }
    return p;
  };
  const Mantissa one{{0, 0, 0, std::uint64_t{1} << 63}, 0};
  Mantissa m = one;
  for (int q = 0; q <= highest_power; ++q) {
    table[static_cast<std::size_t>(q - lowest_power)] = rounded(m);
    uint128 carry = 0;
    for (auto& limb : m.w) {
      const uint128 t = static_cast<uint128>(limb) * 10 + carry;
      limb = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
    // At most four bits went over the top: shift them back in.
    const int over = std::bit_width(static_cast<std::uint64_t>(carry));
    for (std::size_t i = 0; i < 3; ++i) m.w[i] = (m.w[i] >> over) | (m.w[i + 1] << (64 - over));
    m.w[3] = (m.w[3] >> over) | (static_cast<std::uint64_t>(carry) << (64 - over));
    m.exponent += over;
  }
  m = one;
  for (int q = -1; q >= lowest_power; --q) {
    uint128 remainder = 0;
    for (std::size_t i = 4; i-- > 0;) {
      const uint128 t = (remainder << 64) | m.w[i];
      m.w[i] = static_cast<std::uint64_t>(t / 10);
      remainder = t % 10;
    }
    const int under = std::countl_zero(m.w[3]);
    for (std::size_t i = 4; i-- > 1;) m.w[i] = (m.w[i] << under) | (m.w[i - 1] >> (64 - under));
    m.w[0] <<= under;
    m.exponent -= under;
    table[static_cast<std::size_t>(q - lowest_power)] = rounded(m);
  }
  return table;
}();

// The exact value of `magnitude` (finite, above zero) rounded half up to 16
// significant digits: scaled by a 128-bit power of ten, with the few values
// this cannot decide handed to the slow, exact way.
DecimalDigits sixteen_digits(double magnitude) {
  auto [m, e] = binary_of(magnitude);
  const int zeros = std::countl_zero(m);
  m <<= zeros;
  e -= zeros;
  // v = m * 2^e lies in [2^(e+63), 2^(e+64)), so it has `point` integer digits
  // or one more; floor(n * log10(2)) is (n * 78913) >> 18 for every exponent
  // of a double. Scaled by 10^(17 - point), v has 17 or 18 integer digits.
  int point = ((e + 63) * 78913 >> 18) + 1;
  const PowerOfTen& p = powers_of_ten[static_cast<std::size_t>(17 - point - lowest_power)];
  const uint128 by_low = static_cast<uint128>(m) * p.low;
  const uint128 upper = static_cast<uint128>(m) * p.high + static_cast<std::uint64_t>(by_low >> 64);
  const auto high = static_cast<std::uint64_t>(upper >> 64);
  const auto middle = static_cast<std::uint64_t>(upper);
  // The product m * p, below 2^192, is the scaled value times 2^(128 + shift).
  const int shift = -1 - e - p.exponent;
  const std::uint64_t whole = high >> shift;
  const std::uint64_t fraction = (high << (64 - shift)) | (middle >> shift);
  const bool eighteen = whole >= 100'000'000'000'000'000ULL;
  const std::uint64_t unit = eighteen ? 100 : 10;
  const std::uint64_t kept = eighteen ? whole / 100 : whole / 10;
  const std::uint64_t rest = whole - kept * unit;
  const std::uint64_t half = unit / 2;
  constexpr std::uint64_t hair = std::uint64_t{1} << 10;
  if ((rest == half && fraction < hair) || (rest == half - 1 && fraction > ~hair))
    return sixteen_digits_exactly(magnitude);
  const std::uint64_t rounded = kept + (rest >= half ? 1 : 0);
  point += eighteen ? 1 : 0;
  if (rounded == ten_to_16) return {ten_to_16 / 10, point + 1};
  return {rounded, point};
}

// The single's text is cut from the 16 digits of its exact value, so the
// 16-digit rounding can carry into the 8th digit and decide the 7th; digits
// after the 8th are not looked at.
DecimalDigits cut_to_seven(DecimalDigits x) {
  constexpr std::uint64_t unit = 1'000'000'000;  // one in the 7th digit
  std::uint64_t seven = x.digits / unit * unit;
  if (x.digits / (unit / 10) % 10 >= 5) seven += unit;
  if (seven == ten_to_16) return {ten_to_16 / 10, x.point + 1};
  return {seven, x.point};
}

// The eight decimal digits of a number below 10^8, one a byte, the first
// digit in the lowest byte: halves, quarters and pairs are split in the lanes
// of one word at once (x / 100 is (x * 10486) >> 20 below 10^4, and x / 10 is
// (x * 103) >> 10 below 100).
std::uint64_t eight_digits(std::uint64_t number) {
  std::uint64_t x = number / 10000 | (number % 10000) << 32;
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007F;
  x = hundreds | (x - hundreds * 100) << 16;
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000F;
  return tens | (x - tens * 10) << 8;
}

// The number of bytes up to the last one that is not 0 (adding 127 sets a
// byte's top bit unless it was 0); none when every byte is 0.
int bytes_to_last_digit(std::uint64_t digits) {
  const std::uint64_t set = (digits + 0x7F7F7F7F7F7F7F7F) & 0x8080808080808080;
  return set == 0 ? 0 : (71 - std::countl_zero(set)) / 8;
}

// The 16 digits as characters in one 16-byte block, and how many of them are
// significant (trailing zeros dropped).
struct DigitText {
  uint128 chars;
  int count;
  int point;
};

DigitText digit_text(DecimalDigits x) {
  const std::uint64_t first = eight_digits(x.digits / 100'000'000);
  const std::uint64_t second = eight_digits(x.digits % 100'000'000);
  const int in_second = bytes_to_last_digit(second);
  const int count = in_second != 0 ? 8 + in_second : bytes_to_last_digit(first);
  constexpr std::uint64_t zeros = 0x3030303030303030;
  return {static_cast<uint128>(second + zeros) << 64 | (first + zeros), count, x.point};
}

void put16(char* out, uint128 chars) {
  std::memcpy(out, &chars, 16);
}

// Lays out sign, digits and exponent. `n` is the kind's number of significant
// digits, `mark` its exponent letter. The digits go out in 16-byte blocks,
// later blocks overlapping earlier ones; `out` has room for 40 characters.
std::size_t lay_out(char* out, bool negative, const DigitText& t, int n, char mark) {
  char* p = out;
  *p++ = negative ? '-' : ' ';
  const int k = t.count;
  const int point = t.point;
  if (point <= n && k - point <= n) {
    if (point >= k) {
      // The zeros up to the point are those behind the significant digits.
      put16(p, t.chars);
      p += point;
    } else if (point > 0) {
      put16(p, t.chars);
      put16(p + point + 1, t.chars >> (8 * point));
      p[point] = '.';
      p += k + 1;
    } else {
      *p++ = '.';
      std::memset(p, '0', 16);
      put16(p - point, t.chars);
      p += k - point;
    }
    return static_cast<std::size_t>(p - out);
  }
  put16(p, t.chars);
  if (k > 1) {
    put16(p + 2, t.chars >> 8);
    p[1] = '.';
    p += k + 1;
  } else {
    p += 1;
  }
  *p++ = mark;
  int x = point - 1;
  *p++ = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  if (x >= 100) {
    *p++ = static_cast<char>('0' + x / 100);
    x %= 100;
  }
  *p++ = static_cast<char>('0' + x / 10);
  *p++ = static_cast<char>('0' + x % 10);
  return static_cast<std::size_t>(p - out);
}

// Infinities and NaNs never reach the printing (the arithmetic stops the
// program first); should one come, it is shown by name rather than misread as
// digits.
Text non_finite_text(double value) {
  Text text(std::signbit(value) ? "-" : " ");
  text += std::isnan(value) ? "nan" : "inf";
  return text;
}

}  // namespace

Text format_number(double value) {
  if (value == 0) return " 0";
  if (!std::isfinite(value)) return non_finite_text(value);
  const DigitText t = digit_text(sixteen_digits(std::fabs(value)));
  char text[40];
  return Text(text, lay_out(text, value < 0, t, 16, 'D'));
}

Text format_number(float value) {
  if (value == 0) return " 0";
  if (!std::isfinite(value)) return non_finite_text(value);
  const DecimalDigits sixteen = sixteen_digits(std::fabs(static_cast<double>(value)));
  const DigitText t = digit_text(cut_to_seven(sixteen));
  char text[40];
  return Text(text, lay_out(text, value < 0, t, 7, 'E'));
}

Text format_number(std::int16_t value) {
  char text[longest_integer_text];
  text[0] = value < 0 ? '-' : ' ';
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  const auto end = std::to_chars(text + 1, text + sizeof text, magnitude).ptr;
  return Text(text, static_cast<std::size_t>(end - text));
}

namespace {

void print_item(Console& console, Text text, NumberKind kind, double value, LineEnd end) {
  const std::size_t length = text.size();
  text += ' ';
  console.print_number_item(text, length, kind, value, end);
}

}  // namespace

void print_number(Console& console, double value, LineEnd end) {
  print_item(console, format_number(value), NumberKind::double_precision, value, end);
}

void print_number(Console& console, float value, LineEnd end) {
  print_item(console, format_number(value), NumberKind::single_precision, value, end);
}

void print_number(Console& console, std::int16_t value, LineEnd end) {
  print_item(console, format_number(value), NumberKind::integer, value, end);
}

}  // namespace vx
