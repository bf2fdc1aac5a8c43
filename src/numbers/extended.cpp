// SPDX-License-Identifier: MIT
#include "numbers/extended.h"

#include <cstring>

namespace vx {

namespace {

__extension__ using u128 = unsigned __int128;  // GCC and Clang have it everywhere
using std::int64_t;
using std::uint64_t;

constexpr uint64_t top_bit = uint64_t{1} << 63;

// Of nonzero values only.
int leading_zeros(uint64_t x) {
  return __builtin_clzll(x);
}
int leading_zeros(u128 x) {
  const uint64_t high = static_cast<uint64_t>(x >> 64);
  return high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<uint64_t>(x));
}

// A finite nonzero value with an exponent of any size:
// significand * 2^(exponent - 63), the significand's top bit set, so the
// value lies in [2^exponent, 2^(exponent + 1)).
struct Finite {
  bool negative;
  int64_t exponent;
  uint64_t significand;
};

// The exact result of an operation, or enough of it to round: the top 128
// bits of its significand (top bit set) and a last bit set wherever anything
// nonzero lies below them. value = bits * 2^(exponent - 127). That last
// "sticky" bit lies far below every rounding position, so it decides only
// whether a remainder is exactly a half or above it, and a remainder below
// half an ulp of the other sign is never lost to cancellation.
struct Exact {
  bool negative;
  int64_t exponent;
  u128 bits;
};

Exact exact(Finite x) {
  return {x.negative, x.exponent, static_cast<u128>(x.significand) << 64};
}

// A binary format: significand bits, and the exponents of the smallest
// normal and the largest finite binade.
struct Format {
  int precision;
  int64_t min_exponent;
  int64_t max_exponent;
};

constexpr Format extended_format{64, -16382, 16383};
constexpr Format double_format{53, -1022, 1023};
constexpr Format single_format{24, -126, 127};
// Rounding to 64 bits with no limit on the exponent, for the steps inside
// the power function.
constexpr Format unbounded_format{64, -(int64_t{1} << 40), int64_t{1} << 40};

// A value rounded to a format: count * 2^ulp_exponent, the count below
// 2^precision, and at least 2^(precision - 1) unless the value is subnormal
// or zero; infinite where it overflowed.
struct Rounded {
  bool negative;
  bool infinite;
  uint64_t count;
  int64_t ulp_exponent;
};

Rounded round_to(const Exact& x, Format f) {
  // Below the smallest normal binade the ulp stays that of the subnormals,
  // so fewer bits are kept: the result is rounded once, where it lands.
  const int64_t kept =
      x.exponent >= f.min_exponent ? f.precision : f.precision - (f.min_exponent - x.exponent);
  Rounded r{x.negative, false, 0, x.exponent - kept + 1};
  u128 count = 0;
  bool up = false;
  if (kept >= 1) {
    const int shift = 128 - static_cast<int>(kept);
    count = x.bits >> shift;
    const u128 rest = x.bits & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    up = rest > half || (rest == half && (count & 1) != 0);
  } else if (kept == 0) {
    // Between half the smallest subnormal and the smallest subnormal.
    up = x.bits > (u128{1} << 127);
  }
  count += up ? 1 : 0;
  if (count >> f.precision) {
    count >>= 1;
    ++r.ulp_exponent;
  }
  r.count = static_cast<uint64_t>(count);
  if (r.count != 0 && r.ulp_exponent + f.precision - 1 > f.max_exponent) r.infinite = true;
  return r;
}

Extended pack(const Rounded& r) {
  const std::uint16_t sign = r.negative ? 0x8000 : 0;
  if (r.infinite) return Extended::infinity(r.negative);
  if (r.count == 0) return Extended::from_bits(sign, 0);
  if ((r.count & top_bit) == 0) return Extended::from_bits(sign, r.count);  // subnormal
  const auto biased = static_cast<std::uint16_t>(r.ulp_exponent + 63 + 16383);
  return Extended::from_bits(static_cast<std::uint16_t>(sign | biased), r.count);
}

Extended round_extended(const Exact& x) {
  return pack(round_to(x, extended_format));
}

Finite round_unbounded(const Exact& x) {
  const Rounded r = round_to(x, unbounded_format);
  return {r.negative, r.ulp_exponent + 63, r.count};
}

// The finite nonzero value of an extended number that is neither zero, nor
// infinite, nor not-a-number.
Finite unpack(Extended x) {
  Finite f{x.sign(), 0, x.significand()};
  if (x.biased_exponent() == 0) {
    // Subnormal (or a pseudo-subnormal with its top bit set: the same value).
    const int shift = leading_zeros(f.significand);
    f.significand <<= shift;
    f.exponent = -16382 - shift;
  } else {
    f.exponent = x.biased_exponent() - 16383;
  }
  return f;
}

Extended signed_zero(bool negative) {
  return Extended::from_bits(negative ? 0x8000 : 0, 0);
}

Extended from_binary(uint64_t bits, int fraction_bits, int exponent_bits) {
  const bool negative = (bits >> (fraction_bits + exponent_bits)) != 0;
  const uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
  const int64_t biased =
      static_cast<int64_t>((bits >> fraction_bits) & ((uint64_t{1} << exponent_bits) - 1));
  const int64_t bias = (int64_t{1} << (exponent_bits - 1)) - 1;
  if (biased == (int64_t{1} << exponent_bits) - 1) {
    if (fraction == 0) return Extended::infinity(negative);
    // Not-a-number keeps its sign and payload, made quiet.
    return Extended::from_bits(negative ? 0xFFFF : 0x7FFF,
                               (uint64_t{3} << 62) | (fraction << (63 - fraction_bits)));
  }
  if (biased == 0 && fraction == 0) return signed_zero(negative);
  Finite f{negative, 0, 0};
  if (biased == 0) {
    const int shift = leading_zeros(fraction);
    f.significand = fraction << shift;
    f.exponent = (1 - bias - fraction_bits) + (63 - shift);
  } else {
    f.significand = ((uint64_t{1} << fraction_bits) | fraction) << (63 - fraction_bits);
    f.exponent = biased - bias;
  }
  return round_extended(exact(f));
}

// The stored bits of a double or a single rounded from x.
uint64_t to_binary(Extended x, Format f, int exponent_bits) {
  const int fraction_bits = f.precision - 1;
  const uint64_t sign = uint64_t{x.sign()} << (fraction_bits + exponent_bits);
  const uint64_t all_ones = (uint64_t{1} << exponent_bits) - 1;
  if (x.is_nan()) {
    const uint64_t payload =
        (x.significand() >> (64 - f.precision)) & ((uint64_t{1} << fraction_bits) - 1);
    return sign | (all_ones << fraction_bits) | (uint64_t{1} << (fraction_bits - 1)) | payload;
  }
  if (x.is_infinite()) return sign | (all_ones << fraction_bits);
  if (x.is_zero()) return sign;
  const Rounded r = round_to(exact(unpack(x)), f);
  if (r.infinite) return sign | (all_ones << fraction_bits);
  if (r.count >> fraction_bits == 0) return sign | r.count;  // subnormal or zero
  const auto biased = static_cast<uint64_t>(r.ulp_exponent + fraction_bits + (all_ones >> 1));
  return sign | (biased << fraction_bits) | (r.count & ((uint64_t{1} << fraction_bits) - 1));
}

Exact sum(Finite a, Finite b) {
  // The larger magnitude first; the smaller is shifted down to it with
  // whatever falls off kept as the sticky bit.
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
    const Finite t = a;
    a = b;
    b = t;
  }
  const u128 larger = static_cast<u128>(a.significand) << 63;
  u128 smaller = static_cast<u128>(b.significand) << 63;
  const int64_t distance = a.exponent - b.exponent;
  if (distance >= 127) {
    smaller = 1;
  } else if (distance > 0) {
    const bool lost = (smaller & ((u128{1} << distance) - 1)) != 0;
    smaller = (smaller >> distance) | (lost ? 1 : 0);
  }
  const u128 total = a.negative == b.negative ? larger + smaller : larger - smaller;
  if (total == 0) return {false, 0, 0};
  const int shift = leading_zeros(total);
  return {a.negative, a.exponent + 1 - shift, total << shift};
}

Exact product(Finite a, Finite b) {
  const u128 p = static_cast<u128>(a.significand) * b.significand;
  const bool negative = a.negative != b.negative;
  if (p >> 127) return {negative, a.exponent + b.exponent + 1, p};
  return {negative, a.exponent + b.exponent, p << 1};
}

Exact quotient(Finite a, Finite b) {
  // Long division in two steps of 64 bits: 127 or 128 quotient bits, and the
  // remainder as the sticky bit.
  const u128 numerator = static_cast<u128>(a.significand) << 63;
  const u128 high = numerator / b.significand;
  const u128 remainder = numerator - high * b.significand;
  const u128 low_numerator = remainder << 64;
  const u128 low = low_numerator / b.significand;
  const bool lost = low_numerator != low * b.significand;
  const u128 q = (high << 64) | low | (lost ? 1 : 0);
  const int shift = leading_zeros(q);
  return {a.negative != b.negative, a.exponent - b.exponent - shift, q << shift};
}

// The largest r with r^2 <= n, for n in [2^126, 2^128).
uint64_t integer_root(u128 n) {
  // Newton's iteration from above decreases to the root. It starts on the
  // line sqrt(t) <= 2t/3 + 3/8 (t = n / 2^128), at most 8% high, and so
  // needs few steps; the 2 covers the truncations.
  const auto high = static_cast<uint64_t>(n >> 64);
  u128 x = u128{high / 3} * 2 + (u128{3} << 61) + 2;
  for (;;) {
    const u128 next = (x + n / x) >> 1;
    if (next >= x) return static_cast<uint64_t>(x);
    x = next;
  }
}

Exact root(Finite x) {
  // x = n * 2^scale with an even scale, which comes out of the root whole.
  const bool odd = ((x.exponent - 127) & 1) != 0;
  const u128 n = static_cast<u128>(x.significand) << (odd ? 63 : 64);
  const int64_t scale = x.exponent - (odd ? 126 : 127);
  const uint64_t r = integer_root(n);  // n >= 2^126, so r has its top bit set
  const u128 rest = n - static_cast<u128>(r) * r;
  // The root is never exactly r + 1/2 (its square is no whole number), so
  // the rest tells above half (rest > r) from below it.
  const u128 bits =
      (static_cast<u128>(r) << 64) | (rest > r ? u128{top_bit} : 0) | (rest != 0 ? 1 : 0);
  return {false, scale / 2 + 63, bits};
}

// --- The power function -----------------------------------------------------

// Repeated products keep 256 bits: an error of a part in 2^255 at one step
// grows at most in proportion to the exponent left to raise, and below
// 2^-170 of the power for every exponent whose power is neither far
// beyond the range nor far below it (about 2^79 at most), so the one
// rounding at the end is within an ulp with room to spare.
// value = limbs * 2^(exponent - 255), little-endian limbs, the top bit of
// limb 3 set, and the last bit of limb 0 sticky, as in `Exact`.
struct Long {
  bool negative;
  int64_t exponent;
  uint64_t limb[4];
};

Long widen(const Exact& x) {
  return {x.negative,
          x.exponent,
          {0, 0, static_cast<uint64_t>(x.bits), static_cast<uint64_t>(x.bits >> 64)}};
}

Exact narrow(const Long& x) {
  const u128 high = (static_cast<u128>(x.limb[3]) << 64) | x.limb[2];
  return {x.negative, x.exponent, high | ((x.limb[1] | x.limb[0]) != 0 ? 1 : 0)};
}

Long long_product(const Long& a, const Long& b) {
  uint64_t p[8] = {};
  for (int i = 0; i < 4; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      const u128 t = static_cast<u128>(a.limb[i]) * b.limb[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    p[i + 4] = carry;
  }
  Long r{a.negative != b.negative, a.exponent + b.exponent + 1, {p[4], p[5], p[6], p[7]}};
  bool lost = (p[0] | p[1] | p[2] | p[3]) != 0;
  if ((p[7] >> 63) == 0) {
    // The product lies in [2^510, 2^511): one more bit from below.
    for (int i = 7; i >= 4; --i) r.limb[i - 4] = (p[i] << 1) | (p[i - 1] >> 63);
    lost = (p[0] | p[1] | p[2] | (p[3] << 1)) != 0;
    --r.exponent;
  }
  r.limb[0] |= lost ? 1 : 0;
  return r;
}

// Far beyond both ends of the extended range, where a power stops growing so
// that its exponent cannot overflow: it rounds to infinity or to zero.
constexpr int64_t saturated_exponent = int64_t{1} << 30;

void saturate(Long& x) {
  if (x.exponent > saturated_exponent) x.exponent = saturated_exponent;
  if (x.exponent < -saturated_exponent) x.exponent = -saturated_exponent;
}

bool saturated(const Long& x) {
  return x.exponent >= saturated_exponent || x.exponent <= -saturated_exponent;
}

// base^n for a positive base and a whole n >= 1 given as
// significand * 2^(exponent - 63), by squaring and multiplying at 256 bits.
Long whole_power(Finite base, Finite n) {
  Long result{false, 0, {0, 0, 0, top_bit}};
  // 1 (the magnitude of -1) to any power is 1, without the thousands of
  // squarings of an exponent near the largest.
  if (base.exponent == 0 && base.significand == top_bit) return result;
  const int64_t extra_squarings = n.exponent > 63 ? n.exponent - 63 : 0;
  const uint64_t count = n.exponent >= 63 ? n.significand : n.significand >> (63 - n.exponent);
  Long square = widen(exact(base));
  for (uint64_t bits = count;;) {
    if (bits & 1) {
      result = long_product(result, square);
      saturate(result);
    }
    bits >>= 1;
    if (bits == 0) break;
    square = long_product(square, square);
    saturate(square);
  }
  for (int64_t i = 0; i < extra_squarings && !saturated(result); ++i) {
    result = long_product(result, result);
    saturate(result);
  }
  return result;
}

Finite one() {
  return {false, 0, top_bit};
}

// 1/x for x at 256 bits: the quotient of 1 by x rounded to 64 bits, good to
// a part in 2^63, and two steps of Newton's r(2 - xr), each squaring the
// error, to well below a part in 2^250.
Long reciprocal(const Long& x) {
  Long r = widen(quotient(one(), round_unbounded(narrow(x))));
  for (int step = 0; step < 2; ++step) {
    // xr lies within a part in 2^60 of 1, so its exponent is 0 or -1;
    // as a fixed-point number F = xr * 2^254 it is below 2^255, and
    // 2 - xr = (2^255 - F) * 2^-254.
    const Long xr = long_product(x, r);
    const int shift = xr.exponent == 0 ? 1 : 2;
    uint64_t f[4];
    for (int i = 0; i < 4; ++i) {
      f[i] = (xr.limb[i] >> shift) | (i < 3 ? xr.limb[i + 1] << (64 - shift) : 0);
    }
    uint64_t d[4];
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      const uint64_t minuend = i == 3 ? top_bit : 0;
      const u128 t = static_cast<u128>(minuend) - f[i] - borrow;
      d[i] = static_cast<uint64_t>(t);
      borrow = static_cast<uint64_t>(t >> 64) != 0 ? 1 : 0;
    }
    // 2 - xr is within a part in 2^60 of 1: d lies in (2^253, 2^255).
    const int up = __builtin_clzll(d[3]);
    Long two_minus{false, 1 - up, {}};
    for (int i = 3; i >= 0; --i) {
      two_minus.limb[i] = (d[i] << up) | (i > 0 ? d[i - 1] >> (64 - up) : 0);
    }
    r = long_product(r, two_minus);
  }
  r.negative = x.negative;
  return r;
}

// base^n for a positive base and a whole n != 0, negative n as the
// reciprocal of the positive power.
Exact signed_whole_power(Finite base, Finite n) {
  const bool reciprocal_wanted = n.negative;
  n.negative = false;
  Long power = whole_power(base, n);
  if (!reciprocal_wanted) return narrow(power);
  if (saturated(power)) {
    power.exponent = -power.exponent;
    return narrow(power);
  }
  return narrow(reciprocal(power));
}

}  // namespace

Extended Extended::from_double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return from_binary(bits, 52, 11);
}

Extended Extended::from_single(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return from_binary(bits, 23, 8);
}

Extended Extended::from_integer(std::int32_t value) {
  if (value == 0) return Extended();
  const bool negative = value < 0;
  const uint64_t magnitude = negative
                                 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                 : static_cast<uint64_t>(value);
  const int shift = leading_zeros(magnitude);
  return round_extended(exact(Finite{negative, 63 - shift, magnitude << shift}));
}

double Extended::to_double() const {
  const uint64_t bits = to_binary(*this, double_format, 11);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float Extended::to_single() const {
  const auto bits = static_cast<std::uint32_t>(to_binary(*this, single_format, 8));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool Extended::is_integer() const {
  if (!is_finite()) return false;
  if (is_zero()) return true;
  const Finite f = unpack(*this);
  if (f.exponent >= 63) return true;
  if (f.exponent < 0) return false;
  return (f.significand << (f.exponent + 1)) == 0;
}

std::optional<std::int64_t> Extended::nearest_integer() const {
  if (!is_finite()) return std::nullopt;
  if (is_zero()) return 0;
  const Finite f = unpack(*this);
  if (f.exponent >= 62) return std::nullopt;
  if (f.exponent < -1) return 0;
  const int shift = static_cast<int>(63 - f.exponent);  // 1 to 64 fraction bits
  const u128 scaled = f.significand;
  u128 whole = scaled >> shift;
  const u128 rest = scaled & ((u128{1} << shift) - 1);
  const u128 half = u128{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  const auto magnitude = static_cast<int64_t>(whole);
  return f.negative ? -magnitude : magnitude;
}

Extended operator+(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return Extended::default_nan();
  if (a.is_infinite()) {
    if (b.is_infinite() && a.sign() != b.sign()) return Extended::default_nan();
    return a;
  }
  if (b.is_infinite()) return b;
  if (a.is_zero() && b.is_zero()) return signed_zero(a.sign() && b.sign());
  if (a.is_zero()) return round_extended(exact(unpack(b)));
  if (b.is_zero()) return round_extended(exact(unpack(a)));
  const Exact s = sum(unpack(a), unpack(b));
  if (s.bits == 0) return Extended();  // exact cancellation gives +0
  return round_extended(s);
}

Extended operator-(Extended a, Extended b) {
  if (b.is_nan()) return Extended::default_nan();
  return a + -b;
}

Extended operator*(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return Extended::default_nan();
  const bool negative = a.sign() != b.sign();
  if (a.is_infinite() || b.is_infinite()) {
    if (a.is_zero() || b.is_zero()) return Extended::default_nan();
    return Extended::infinity(negative);
  }
  if (a.is_zero() || b.is_zero()) return signed_zero(negative);
  return round_extended(product(unpack(a), unpack(b)));
}

Extended operator/(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return Extended::default_nan();
  const bool negative = a.sign() != b.sign();
  if (a.is_infinite()) {
    if (b.is_infinite()) return Extended::default_nan();
    return Extended::infinity(negative);
  }
  if (b.is_infinite()) return signed_zero(negative);
  if (b.is_zero()) return a.is_zero() ? Extended::default_nan() : Extended::infinity(negative);
  if (a.is_zero()) return signed_zero(negative);
  return round_extended(quotient(unpack(a), unpack(b)));
}

bool operator==(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return false;
  if (a.is_zero() && b.is_zero()) return true;
  if (a.is_zero() || b.is_zero() || a.sign() != b.sign()) return false;
  if (a.is_infinite() || b.is_infinite()) return a.is_infinite() && b.is_infinite();
  const Finite x = unpack(a), y = unpack(b);
  return x.exponent == y.exponent && x.significand == y.significand;
}

bool operator<(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan() || a == b) return false;
  if (a.is_zero()) return !b.sign();
  if (b.is_zero()) return a.sign();
  if (a.sign() != b.sign()) return a.sign();
  // Same sign: compare magnitudes, reversed for negative values.
  bool smaller_magnitude;
  if (a.is_infinite() || b.is_infinite()) {
    smaller_magnitude = b.is_infinite();
  } else {
    const Finite x = unpack(a), y = unpack(b);
    smaller_magnitude =
        x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand);
  }
  return a.sign() ? !smaller_magnitude : smaller_magnitude;
}

Extended sqrt(Extended x) {
  if (x.is_nan()) return Extended::default_nan();
  if (x.is_zero()) return x;
  if (x.sign()) return Extended::default_nan();
  if (x.is_infinite()) return x;
  return round_extended(root(unpack(x)));
}

Extended floor(Extended x) {
  if (!x.is_finite() || x.is_zero()) return x;
  Finite f = unpack(x);
  if (f.exponent >= 63) return x;
  if (f.exponent < 0) return f.negative ? -Extended::from_integer(1) : signed_zero(false);
  const int fraction_bits = static_cast<int>(63 - f.exponent);
  const uint64_t fraction_mask = (uint64_t{1} << fraction_bits) - 1;
  if ((f.significand & fraction_mask) == 0) return round_extended(exact(f));
  f.significand &= ~fraction_mask;
  if (f.negative) {
    // Down is away from zero: one more in the units place.
    f.significand += uint64_t{1} << fraction_bits;
    if (f.significand == 0) {
      f.significand = top_bit;
      ++f.exponent;
    }
  }
  return round_extended(exact(f));
}

// Whole exponents: the power is built by squaring and multiplying with 256
// significant bits and rounded once at the end (a negative exponent takes
// the reciprocal at 256 bits too), so it is exact where the exact power fits
// in 64 bits (10^n up to 10^27) and otherwise within an ulp, for every
// exponent up to the largest finite value.
//
// Exponents that are a whole number and a half (10^2.5 for the voltage
// ratios): the square root of the whole power base^(2y), which is exact for
// 10^k with k up to 27, so 10^(k/2) is the correctly rounded root of an exact
// number.
//
// Other exponents y = n + f: base^n times the product of base^(2^-i) over the
// binary digits i of f, each factor the square root of the one before; every
// step is rounded at 64 bits, so the result may be some tens of ulps off.
Extended pow(Extended base, Extended exponent) {
  const Extended unity = Extended::from_integer(1);
  // A signalling not-a-number (the quiet bit clear) is no value at all, not
  // even where any value would do.
  const auto signalling = [](Extended x) {
    return x.is_nan() && (x.significand() & (uint64_t{1} << 62)) == 0;
  };
  if (signalling(base) || signalling(exponent)) return Extended::default_nan();
  if (exponent.is_zero()) return unity;
  if (base == unity) return unity;
  if (base.is_nan() || exponent.is_nan()) return Extended::default_nan();

  const bool whole = exponent.is_integer();
  bool odd = false;
  if (whole) {
    const Finite n = unpack(exponent);
    if (n.exponent == 63) odd = (n.significand & 1) != 0;
    if (n.exponent >= 0 && n.exponent < 63) odd = ((n.significand >> (63 - n.exponent)) & 1) != 0;
  }
  const bool negative_exponent = exponent.sign();

  if (base.is_zero()) {
    if (negative_exponent) return Extended::infinity(odd && base.sign());
    return signed_zero(odd && base.sign());
  }
  if (exponent.is_infinite()) {
    const Extended magnitude = base.sign() ? -base : base;
    if (magnitude == unity) return unity;
    return (unity < magnitude) != negative_exponent ? Extended::infinity() : Extended();
  }
  if (base.is_infinite()) {
    const bool negative = base.sign() && odd;
    return negative_exponent ? signed_zero(negative) : Extended::infinity(negative);
  }
  if (base.sign() && !whole) return Extended::default_nan();

  Finite b = unpack(base);
  const bool negative = b.negative && odd;
  b.negative = false;
  Finite e = unpack(exponent);

  if (whole) {
    Exact power = signed_whole_power(b, e);
    power.negative = negative;
    return round_extended(power);
  }
  Finite twice = e;
  ++twice.exponent;
  const bool half = twice.exponent >= 63 ||
                    (twice.exponent >= 0 && (twice.significand << (twice.exponent + 1)) == 0);
  if (half) return round_extended(root(round_unbounded(signed_whole_power(b, twice))));

  // Any other exponent: the whole part and the digits of the fraction, with
  // no limit on the exponent until the end, so a power beyond the range
  // whose reciprocal is within it still comes out.
  e.negative = false;
  Finite result = one();
  if (e.exponent >= 0) {
    Finite whole_part = e;
    whole_part.significand &= ~((uint64_t{1} << (63 - e.exponent)) - 1);
    result = round_unbounded(narrow(whole_power(b, whole_part)));
  }
  // Digits of the fraction below 2^-90 move no power of a finite base by as
  // much as an ulp.
  Finite factor = b;
  for (int digit = 1; digit <= 90; ++digit) {
    factor = round_unbounded(root(factor));
    // The fraction digit of weight 2^-digit sits at significand bit
    // 63 - digit - exponent.
    const int64_t bit = 63 - digit - e.exponent;
    if (bit < 0) break;
    if (bit <= 63 && ((e.significand >> bit) & 1) != 0) {
      result = round_unbounded(product(result, factor));
    }
  }
  if (negative_exponent) return round_extended(quotient(one(), result));
  return round_extended(exact(result));
}

}  // namespace vx
