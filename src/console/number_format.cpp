#include "console/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vx {

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint64_t ten_to_16 = 10'000'000'000'000'000ULL;

// The decimal digits of a non-zero magnitude: the value is 0.d1 d2 ... dk
// times ten to the power `point`.
struct Digits {
  std::array<char, 16> d;  // '0' to '9'; only the first `count` are significant
  int count;
  int point;
};

constexpr std::array<std::uint64_t, 25> powers_of_five = [] {
  std::array<std::uint64_t, 25> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

void put_digits(std::uint64_t number, std::array<char, 16>& d) {
  for (std::size_t i = d.size(); i-- > 0; number /= 10) d[i] = static_cast<char>('0' + number % 10);
}

// The exact value of `magnitude` (finite, greater than zero) rounded half up
// to 16 significant digits, all 16 kept.
//
// The library conversion is exact but settles a tie to the even neighbour, so
// ties are found and settled here. Written as m times 2^e with m odd, the
// value is m * 5^-e / 10^-e when e is negative, and m * 5^-e is odd: its
// digits are exactly the significant digits of the value. A tie at the 17th
// digit needs exactly 17 of them, the last a 5. A whole number (e >= 0) never
// has such an expansion: its 17 digits ending in 5 would make it odd and
// larger than any odd double. And m * 5^-e reaches 17 digits only for
// e >= -24, as m >= 1 and 5^25 already has 18.
void sixteen_digits(double magnitude, Digits& out) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>(bits >> 52);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e < 0 && e >= -24) {
    const uint128 exact = static_cast<uint128>(m) * powers_of_five[static_cast<std::size_t>(-e)];
    if (exact >= ten_to_16 && exact < static_cast<uint128>(ten_to_16) * 10) {
      std::uint64_t raised = static_cast<std::uint64_t>(exact / 10) + 1;
      out.point = 17 + e;
      if (raised == ten_to_16) {
        raised /= 10;
        ++out.point;
      }
      put_digits(raised, out.d);
      out.count = 16;
      return;
    }
  }
  // "d.ddddddddddddddde+XX": one digit, the point, 15 digits, the exponent.
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15).ptr;
  out.d[0] = text[0];
  std::memcpy(out.d.data() + 1, text + 2, 15);
  int exponent = 0;
  for (const char* p = text + 19; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  if (text[18] == '-') exponent = -exponent;
  out.point = exponent + 1;
  out.count = 16;
}

// Cuts the digits to `keep`, one unit up in the last kept digit when the next
// one is 5 or more; a carry out of the first digit gives 1 and the next power
// of ten.
void round_to(Digits& g, int keep) {
  const auto k = static_cast<std::size_t>(keep);
  g.count = keep;
  if (g.d[k] < '5') return;
  for (std::size_t i = k; i-- > 0;) {
    if (g.d[i] != '9') {
      ++g.d[i];
      return;
    }
    g.d[i] = '0';
  }
  g.d[0] = '1';
  ++g.point;
}

void drop_trailing_zeros(Digits& g) {
  while (g.count > 1 && g.d[static_cast<std::size_t>(g.count - 1)] == '0') --g.count;
}

// Lays out sign, digits and exponent. `n` is the kind's number of significant
// digits, `mark` its exponent letter.
std::size_t lay_out(char* out, bool negative, const Digits& g, int n, char mark) {
  char* p = out;
  *p++ = negative ? '-' : ' ';
  const int k = g.count;
  const int point = g.point;
  const char* d = g.d.data();
  if (point <= n && k - point <= n) {
    if (point >= k) {
      std::memcpy(p, d, static_cast<std::size_t>(k));
      p += k;
      std::memset(p, '0', static_cast<std::size_t>(point - k));
      p += point - k;
    } else if (point > 0) {
      std::memcpy(p, d, static_cast<std::size_t>(point));
      p += point;
      *p++ = '.';
      std::memcpy(p, d + point, static_cast<std::size_t>(k - point));
      p += k - point;
    } else {
      *p++ = '.';
      std::memset(p, '0', static_cast<std::size_t>(-point));
      p += -point;
      std::memcpy(p, d, static_cast<std::size_t>(k));
      p += k;
    }
  } else {
    *p++ = d[0];
    if (k > 1) {
      *p++ = '.';
      std::memcpy(p, d + 1, static_cast<std::size_t>(k - 1));
      p += k - 1;
    }
    *p++ = mark;
    int x = point - 1;
    *p++ = x < 0 ? '-' : '+';
    if (x < 0) x = -x;
    if (x >= 100) *p++ = static_cast<char>('0' + x / 100);
    *p++ = static_cast<char>('0' + x / 10 % 10);
    *p++ = static_cast<char>('0' + x % 10);
  }
  return static_cast<std::size_t>(p - out);
}

// Infinities and NaNs never reach the printing (the arithmetic stops the
// program first); should one come, it is shown as the library writes it
// rather than misread as digits.
Text non_finite_text(double value) {
  char text[8];
  text[0] = std::signbit(value) ? '-' : ' ';
  const auto end = std::to_chars(text + 1, text + sizeof text, std::fabs(value)).ptr;
  return Text(text, static_cast<std::size_t>(end - text));
}

}  // namespace

Text format_number(double value) {
  if (value == 0) return " 0";
  if (!std::isfinite(value)) return non_finite_text(value);
  Digits g;
  sixteen_digits(std::fabs(value), g);
  drop_trailing_zeros(g);
  char text[longest_double_text];
  return Text(text, lay_out(text, value < 0, g, 16, 'D'));
}

Text format_number(float value) {
  if (value == 0) return " 0";
  if (!std::isfinite(value)) return non_finite_text(value);
  // The single's text is cut from the 16 digits of its exact value, so a
  // 16-digit rounding can carry into the 8th digit and decide the 7th.
  Digits g;
  sixteen_digits(std::fabs(static_cast<double>(value)), g);
  round_to(g, 7);
  drop_trailing_zeros(g);
  char text[longest_single_text];
  return Text(text, lay_out(text, value < 0, g, 7, 'E'));
}

Text format_number(std::int16_t value) {
  char text[longest_integer_text];
  text[0] = value < 0 ? '-' : ' ';
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  const auto end = std::to_chars(text + 1, text + sizeof text, magnitude).ptr;
  return Text(text, static_cast<std::size_t>(end - text));
}

namespace {

void print_item(Console& console, Text text, LineEnd end) {
  text += ' ';
  console.print_text(text, end);
}

}  // namespace

void print_number(Console& console, double value, LineEnd end) {
  print_item(console, format_number(value), end);
}

void print_number(Console& console, float value, LineEnd end) {
  print_item(console, format_number(value), end);
}

void print_number(Console& console, std::int16_t value, LineEnd end) {
  print_item(console, format_number(value), end);
}

}  // namespace vx
