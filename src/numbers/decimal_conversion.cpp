// SPDX-License-Identifier: MIT
// The two conversions between doubles and decimal digits that must be exact:
// a double's 16 digits rounded half up (the slow way of the number texts) and
// the nearest double of a typed number. With the library's floating-point
// to_chars and from_chars they are short; without them (older libraries, the
// browser's) whole-number arithmetic on a few hundred bits does the work.
#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <string>
#include <version>

#include "numbers/decimal_conversion.h"

#if defined(__cpp_lib_to_chars) && !defined(VX_OWN_CONVERSIONS)
#define VX_LIBRARY_CONVERSIONS 1
#else
#define VX_LIBRARY_CONVERSIONS 0
#endif

namespace vx {

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint64_t ten_to_16 = 10'000'000'000'000'000ULL;

}  // namespace

#if VX_LIBRARY_CONVERSIONS

namespace {

constexpr std::array<std::uint64_t, 25> powers_of_five = [] {
  std::array<std::uint64_t, 25> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

}  // namespace

// The library conversion is exact but settles a tie to the even neighbour, so
// ties are found and settled here. Written as m times 2^e with m odd, the
// value is m * 5^-e / 10^-e when e is negative, and m * 5^-e is odd: its
// digits are exactly the significant digits of the value. A tie at the 17th
// digit needs exactly 17 of them, the last a 5. A whole number (e >= 0) never
// has such an expansion: its 17 digits ending in 5 would make it odd and
// larger than any odd double. And m * 5^-e reaches 17 digits only for
// e >= -24, as m >= 1 and 5^25 already has 18.
DecimalDigits sixteen_digits_exactly(double magnitude) {
  auto [m, e] = binary_of(magnitude);
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e < 0 && e >= -24) {
    const uint128 exact = static_cast<uint128>(m) * powers_of_five[static_cast<std::size_t>(-e)];
    if (exact >= ten_to_16 && exact < static_cast<uint128>(ten_to_16) * 10) {
      const std::uint64_t raised = static_cast<std::uint64_t>(exact / 10) + 1;
      if (raised == ten_to_16) return {ten_to_16 / 10, 18 + e};
      return {raised, 17 + e};
    }
  }
  // "d.ddddddddddddddde+XX": one digit, the point, 15 digits, the exponent.
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15).ptr;
  DecimalDigits x{static_cast<std::uint64_t>(text[0] - '0'), 0};
  for (const char* p = text + 2; p < text + 17; ++p) x.digits = x.digits * 10 + (*p - '0');
  int exponent = 0;
  for (const char* p = text + 19; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  x.point = (text[18] == '-' ? -exponent : exponent) + 1;
  return x;
}

namespace {

double nearest_within_range(std::string_view digits, std::int64_t point, bool& beyond) {
  // Appended piece by piece: a temporary string joined in front of another
  // makes g++ 12 at -O3 warn of an overlapping copy that cannot happen.
  char exponent[24];
  const char* const exponent_end = std::to_chars(exponent, exponent + sizeof exponent, point).ptr;
  std::string decimal;
  decimal.reserve(3 + digits.size() + static_cast<std::size_t>(exponent_end - exponent));
  decimal.append("0.").append(digits).append(1, 'e').append(
      exponent, static_cast<std::size_t>(exponent_end - exponent));
  double value = 0;
  const auto [ptr, ec] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  (void)ptr;
  // Reported for both ends of the range: the exponent tells which.
  if (ec == std::errc::result_out_of_range) {
    beyond = point > 0;
    return 0;
  }
  return value;
}

}  // namespace

#else  // the program's own conversions

namespace {

// A whole number below 2^1280, in 64-bit limbs, least significant first. The
// largest the conversions make is about 2^1090 (an 18-digit number times
// 10^308); a step beyond the limbs would be a fault of this file, and stops
// the program rather than write past them.
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value) : size_(value != 0 ? 1 : 0) { limbs_[0] = value; }

  void multiply(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const uint128 t = static_cast<uint128>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    if (carry != 0) push(carry);
  }

  void multiply_by_power_of_five(int n) {
    constexpr std::uint64_t five_to_27 = 7'450'580'596'923'828'125ULL;  // the most in 64 bits
    for (; n >= 27; n -= 27) multiply(five_to_27);
    std::uint64_t rest = 1;
    for (; n > 0; --n) rest *= 5;
    multiply(rest);
  }

  void shift_left(int bits) {
    if (size_ == 0 || bits == 0) return;
    const std::size_t limbs = static_cast<std::size_t>(bits / 64);
    const int within = bits % 64;
    if (size_ + limbs + 1 > capacity) std::abort();
    std::uint64_t over = within == 0 ? 0 : limbs_[size_ - 1] >> (64 - within);
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t below = within == 0 || i == 0 ? 0 : limbs_[i - 1] >> (64 - within);
      limbs_[i + limbs] = limbs_[i] << within | below;
    }
    for (std::size_t i = 0; i < limbs; ++i) limbs_[i] = 0;
    size_ += limbs;
    if (over != 0) push(over);
  }

  void shift_right_one() {
    for (std::size_t i = 0; i < size_; ++i)
      limbs_[i] = limbs_[i] >> 1 | (i + 1 < size_ ? limbs_[i + 1] << 63 : 0);
    trim();
  }

  void subtract(const BigNumber& smaller) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t s = i < smaller.size_ ? smaller.limbs_[i] : 0;
      const std::uint64_t d = limbs_[i] - s - borrow;
      borrow = (limbs_[i] < s || (limbs_[i] == s && borrow != 0)) ? 1 : 0;
      limbs_[i] = d;
    }
    trim();
  }

  // floor(this / 2^bits), for a quotient below 2^64; `rest` says whether
  // anything was cut off.
  std::uint64_t shifted_down(int bits, bool& rest) const {
    const std::size_t limb = static_cast<std::size_t>(bits / 64);
    const int within = bits % 64;
    rest = false;
    for (std::size_t i = 0; i < limb && i < size_; ++i) rest = rest || limbs_[i] != 0;
    if (limb >= size_) return 0;
    rest = rest || (within != 0 && limbs_[limb] << (64 - within) != 0);
    std::uint64_t q = limbs_[limb] >> within;
    if (within != 0 && limb + 1 < size_) q |= limbs_[limb + 1] << (64 - within);
    return q;
  }

  int bit_width() const {
    if (size_ == 0) return 0;
    return static_cast<int>(64 * (size_ - 1)) + std::bit_width(limbs_[size_ - 1]);
  }

  bool is_zero() const { return size_ == 0; }

  friend int compare(const BigNumber& a, const BigNumber& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr std::size_t capacity = 20;

  void push(std::uint64_t limb) {
    if (size_ == capacity) std::abort();
    limbs_[size_++] = limb;
  }
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint64_t, capacity> limbs_{};
  std::size_t size_;
};

// floor(n / d), for a quotient below 2^64; n is left holding the remainder.
std::uint64_t divide(BigNumber& n, const BigNumber& d) {
  BigNumber shifted = d;
  shifted.shift_left(63);
  std::uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    if (compare(n, shifted) >= 0) {
      n.subtract(shifted);
      quotient |= std::uint64_t{1} << bit;
    }
    shifted.shift_right_one();
  }
  return quotient;
}

}  // namespace

// v = m * 2^e scaled by 10^k into [10^16, 2 * 10^17) is the whole-number
// quotient of m * 2^e * 2^k * 5^k, its factors with negative exponents moved
// below the line. Half up needs only the 17th digit: any digits behind it
// cannot turn a 4 into a half or a 5 into less than one.
DecimalDigits sixteen_digits_exactly(double magnitude) {
  const auto [m, e] = binary_of(magnitude);
  // As in the quick way: v lies in [2^(n+63), 2^(n+64)) for n = e - leading
  // zeros of m, so it has `point` integer digits or one more.
  const int n = e - std::countl_zero(m);
  int point = ((n + 63) * 78913 >> 18) + 1;
  const int k = 17 - point;
  BigNumber numerator(m);
  std::uint64_t seventeen = 0;
  if (k >= 0 && e + k <= 0) {
    // Below 10^17 the line holds a power of two alone: the quotient is a shift.
    numerator.multiply_by_power_of_five(k);
    bool rest = false;
    seventeen = numerator.shifted_down(-(e + k), rest);
  } else {
    BigNumber denominator(1);
    numerator.multiply_by_power_of_five(k > 0 ? k : 0);
    denominator.multiply_by_power_of_five(k < 0 ? -k : 0);
    if (e + k > 0)
      numerator.shift_left(e + k);
    else
      denominator.shift_left(-(e + k));
    seventeen = divide(numerator, denominator);
  }
  if (seventeen >= 10 * ten_to_16) {
    seventeen /= 10;
    ++point;
  }
  const std::uint64_t sixteen = seventeen / 10 + (seventeen % 10 >= 5 ? 1 : 0);
  if (sixteen == ten_to_16) return {ten_to_16 / 10, point + 1};
  return {sixteen, point};
}

namespace {

// The value is (q + f) * 2^e with 0 <= f < 1; `inexact` says f > 0. Rounds it
// to the double grid, whose unit is 2^(top - 52) for a normal value and
// 2^-1074 below.
double rounded_to_double(std::uint64_t q, bool inexact, int e, bool& beyond) {
  const int width = std::bit_width(q);
  int unit = e + width - 53;
  if (unit < -1074) unit = -1074;
  const int dropped = unit - e;
  std::uint64_t kept = 0;
  if (dropped <= 0) {
    kept = q << -dropped;  // at most 53 bits, exactly
  } else if (dropped <= 64) {
    const uint128 whole = q;
    kept = static_cast<std::uint64_t>(whole >> dropped);
    const uint128 rest = whole & ((uint128{1} << dropped) - 1);
    const uint128 half = uint128{1} << (dropped - 1);
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) ++kept;
  }  // else below half the smallest subnormal: 0
  if (kept == std::uint64_t{1} << 53) {
    kept >>= 1;
    ++unit;
  }
  constexpr std::uint64_t hidden = std::uint64_t{1} << 52;
  if (kept < hidden) return double_of(kept);  // subnormal or 0
  const int biased = unit + 1075;
  if (biased >= 2047) {
    beyond = true;
    return 0;
  }
  return double_of(static_cast<std::uint64_t>(biased) << 52 | (kept - hidden));
}

// The whole number D of the digits times 10^q: a whole number when q >= 0,
// whose top 64 bits and the rest's being zero decide the rounding; below,
// D * 2^s / 5^-q with s chosen to give a quotient of 63 or 64 bits.
double nearest_within_range(std::string_view digits, std::int64_t point, bool& beyond) {
  std::uint64_t d = 0;
  for (char c : digits) d = d * 10 + static_cast<std::uint64_t>(c - '0');
  const int q = static_cast<int>(point) - static_cast<int>(digits.size());
  BigNumber numerator(d);
  if (q >= 0) {
    numerator.multiply_by_power_of_five(q);
    numerator.shift_left(q);
    const int e = numerator.bit_width() > 64 ? numerator.bit_width() - 64 : 0;
    bool rest = false;
    const std::uint64_t top = numerator.shifted_down(e, rest);
    return rounded_to_double(top, rest, e, beyond);
  }
  BigNumber denominator(1);
  denominator.multiply_by_power_of_five(-q);
  const int s = 63 + denominator.bit_width() - std::bit_width(d);
  numerator.shift_left(s);
  const std::uint64_t quotient = divide(numerator, denominator);
  return rounded_to_double(quotient, !numerator.is_zero(), q - s, beyond);
}

}  // namespace

#endif

std::optional<double> nearest_double(std::string_view digits, std::int64_t point) {
  if (digits.empty()) return 0.0;
  // At least 10^309 is beyond the largest double; at most 10^-324 is below
  // half the smallest subnormal.
  if (point > 309) return std::nullopt;
  if (point < -323) return 0.0;
  bool beyond = false;
  const double value = nearest_within_range(digits, point, beyond);
  if (beyond) return std::nullopt;
  return value;
}

bool library_conversions_in_use() {
  return VX_LIBRARY_CONVERSIONS != 0;
}

}  // namespace vx
