// SPDX-License-Identifier: MIT
#pragma once

// The x87 as the judge of the portable extended arithmetic: every operation
// and store is done on both sides and the bits compared. Only a processor
// whose `long double` is the 80-bit extended format can judge; elsewhere
// `judge_available` is false and nothing here may be called.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "numbers/extended.h"

namespace vx::judge {

#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool judge_available = std::numeric_limits<long double>::digits == 64;
#else
inline constexpr bool judge_available = false;
#endif

inline long double hardware(Extended x) {
  unsigned char bytes[16] = {};
  const std::uint64_t significand = x.significand();
  const std::uint16_t sign_exponent = x.sign_exponent();
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double value = 0;
  std::memcpy(&value, bytes, sizeof value < 16 ? sizeof value : 16);
  return value;
}

inline Extended portable(long double value) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, &value, sizeof value < 16 ? sizeof value : 16);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  return Extended::from_bits(sign_exponent, significand);
}

// Not-a-number agrees with not-a-number whatever its payload: the program
// turns any of them into a fault, and the hardware passes an operand's payload
// on where the portable type gives the default one.
inline bool agree(Extended portable_result, long double hardware_result) {
  const Extended h = portable(hardware_result);
  if (portable_result.is_nan() || h.is_nan()) return portable_result.is_nan() && h.is_nan();
  return portable_result.same_bits(h);
}

inline bool agree(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool agree(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

enum class Kind : std::uint8_t {
  add,
  subtract,
  multiply,
  divide,
  square_root,
  floor,
  square,  // pow(x, 2)
  chain,   // (a*b + a)/b, extended-only intermediates
  to_double,
  to_single,
  to_integer,  // nearest, halves to even
  widen,       // doubles, singles, 16- and 32-bit integers
  power,       // close, not bit for bit: see `pow_close`
};
inline constexpr int kind_count = 13;

inline const char* kind_name(Kind kind) {
  constexpr const char* names[kind_count] = {
      "add",   "subtract",  "multiply",  "divide",     "sqrt",  "floor", "square",
      "chain", "to_double", "to_single", "to_integer", "widen", "pow"};
  return names[static_cast<int>(kind)];
}

// A canonical value's place on the line of all extended values of its sign:
// neighbours differ by one, the largest finite value and infinity included.
__extension__ using Place = unsigned __int128;
inline Place place(Extended x) {
  const auto fraction = x.significand() & ~(std::uint64_t{1} << 63);
  return (static_cast<Place>(x.biased_exponent()) << 63) + fraction;
}

// A pattern the format allows: the significand's top bit set exactly when
// the exponent is not zero. The arithmetic operations treat the others as the
// hardware does; the power function leaves them undefined on both sides.
inline bool well_formed(Extended x) {
  return (x.biased_exponent() != 0) == ((x.significand() >> 63) != 0);
}

// The power of special operands as the floating-point standard defines it:
// a zero, infinite or not-a-number operand, a base of +1, a negative base
// with a fraction for exponent. None for the other operands, whose power the
// C library's powl judges. Not by powl throughout: some C libraries give
// pow(-inf, -2^63) as +inf, where the standard (-2^63 being even) gives +0.
inline std::optional<long double> standard_pow(Extended a, Extended b) {
  constexpr long double inf = std::numeric_limits<long double>::infinity();
  constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
  const auto signalling = [](Extended v) {
    return v.is_nan() && (v.significand() & (std::uint64_t{1} << 62)) == 0;
  };
  // A signalling operand gives not-a-number, even where any value would do.
  if (signalling(a) || signalling(b)) return nan;
  const long double x = hardware(a), y = hardware(b);
  if (y == 0 || x == 1) return 1.0L;
  if (std::isnan(x) || std::isnan(y)) return nan;
  const bool y_whole = std::isfinite(y) && std::floor(y) == y;
  const bool y_odd = y_whole && std::fabs(std::fmod(y, 2.0L)) == 1;
  const bool x_negative = std::signbit(x);
  if (x == 0) {
    if (y < 0) return y_odd ? std::copysign(inf, x) : inf;
    return y_odd ? x : 0.0L;
  }
  if (std::isinf(y)) {
    if (std::fabs(x) == 1) return 1.0L;
    return (std::fabs(x) > 1) == (y > 0) ? inf : 0.0L;
  }
  if (std::isinf(x)) {
    const long double sign = x_negative && y_odd ? -1.0L : 1.0L;
    return y < 0 ? sign * 0.0L : sign * inf;
  }
  if (x_negative && !y_whole) return nan;
  return std::nullopt;
}

// The power function is not correctly rounded on either side, so it is
// judged by distance: the special operands' powers must agree exactly, the
// rest lie within 4 ulps for whole exponents and within 256 for the others
// (whose portable result is built from a chain of roots).
inline bool pow_close(Extended a, Extended b) {
  const Extended p = pow(a, b);
  if (const std::optional<long double> special = standard_pow(a, b)) return agree(p, *special);
  const Extended h = portable(std::pow(hardware(a), hardware(b)));
  if (p.is_nan() || h.is_nan()) return p.is_nan() && h.is_nan();
  if (p.same_bits(h)) return true;
  if (p.sign() != h.sign()) return false;
  const Place x = place(p), y = place(h);
  const Place distance = x > y ? x - y : y - x;
  return distance <= (b.is_integer() ? 4u : 256u);
}

// Does one operation on both sides; true when they agree bit for bit (the
// power function: closely). The single-operand kinds use `a` only.
inline bool agree_on(Kind kind, Extended a, Extended b) {
  const long double x = hardware(a), y = hardware(b);
  switch (kind) {
    case Kind::add:
      return agree(a + b, x + y);
    case Kind::subtract:
      return agree(a - b, x - y);
    case Kind::multiply:
      return agree(a * b, x * y);
    case Kind::divide:
      return agree(a / b, x / y);
    case Kind::square_root:
      return agree(sqrt(a), std::sqrt(x));
    case Kind::floor:
      return agree(floor(a), std::floor(x));
    case Kind::square:
      return agree(pow(a, Extended::from_integer(2)), std::pow(x, 2.0L));
    case Kind::chain:
      return agree((a * b + a) / b, (x * y + x) / y);
    case Kind::to_double:
      return agree(a.to_double(), static_cast<double>(x));
    case Kind::to_single:
      return agree(a.to_single(), static_cast<float>(x));
    case Kind::to_integer: {
      std::optional<std::int64_t> expected;
      if (std::isfinite(x) && std::fabs(x) < 0x1p62L) {
        expected = static_cast<std::int64_t>(std::nearbyint(x));
      }
      return a.nearest_integer() == expected;
    }
    case Kind::widen: {
      // The operand's bits read as each narrower kind.
      const std::uint64_t bits = a.significand();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      const auto bits32 = static_cast<std::uint32_t>(bits);
      float f;
      std::memcpy(&f, &bits32, sizeof f);
      const auto i32 = static_cast<std::int32_t>(bits32);
      const auto i16 = static_cast<std::int16_t>(bits32);
      return agree(Extended::from_double(d), static_cast<long double>(d)) &&
             agree(Extended::from_single(f), static_cast<long double>(f)) &&
             agree(Extended::from_integer(i32), static_cast<long double>(i32)) &&
             agree(Extended::from_integer(i16), static_cast<long double>(i16));
    }
    case Kind::power:
      return pow_close(a, b);
  }
  return false;
}

// Operands of every origin: doubles, singles and integers widened, extended
// values near 1, at the ends of the range and of any pattern, and the
// results of earlier operations, which a double cannot hold.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {
    for (Extended& r : recent_) r = Extended::from_integer(1);
  }

  Extended next() {
    const std::uint64_t bits = random_();
    const std::uint64_t choice = random_();
    Extended x;
    switch (choice % 10) {
      case 0: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        x = Extended::from_double(d);
        break;
      }
      case 1: {
        // Doubles of ordinary size, where ties and cancellations are common.
        const double d =
            std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(choice >> 58) - 84);
        x = Extended::from_double((choice >> 8) & 1 ? -d : d);
        break;
      }
      case 2: {
        const auto bits32 = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &bits32, sizeof f);
        x = Extended::from_single(f);
        break;
      }
      case 3:
        x = Extended::from_integer(static_cast<std::int16_t>(bits));
        break;
      case 4:
        x = Extended::from_integer(static_cast<std::int32_t>(bits));
        break;
      case 5: {
        // Near 1, with short or full significands.
        const int exponent = 16383 + static_cast<int>((choice >> 8) % 130) - 65;
        std::uint64_t significand = bits | (std::uint64_t{1} << 63);
        if ((choice >> 20) & 1) significand &= ~std::uint64_t{0} << ((choice >> 24) % 64);
        x = Extended::from_bits(static_cast<std::uint16_t>(exponent | ((choice >> 16) & 1) << 15),
                                significand | (std::uint64_t{1} << 63));
        break;
      }
      case 6: {
        // The ends of the range: subnormal, near the smallest normal, near
        // the largest finite value.
        const int spot = static_cast<int>((choice >> 8) % 3);
        const int exponent = spot == 0   ? 0
                             : spot == 1 ? 1 + static_cast<int>((choice >> 12) % 70)
                                         : 0x7FFE - static_cast<int>((choice >> 12) % 70);
        const std::uint64_t significand =
            spot == 0 ? bits >> ((choice >> 20) % 64) : bits | (std::uint64_t{1} << 63);
        x = Extended::from_bits(static_cast<std::uint16_t>(exponent | ((choice >> 30) & 1) << 15),
                                significand);
        break;
      }
      case 7: {
        // Any well-formed pattern.
        const auto sign_exponent = static_cast<std::uint16_t>(choice >> 48);
        const bool zero_exponent = (sign_exponent & 0x7FFF) == 0;
        x = Extended::from_bits(sign_exponent,
                                zero_exponent ? bits : bits | (std::uint64_t{1} << 63));
        break;
      }
      default:
        x = recent_[(choice >> 8) % recent_count];
        break;
    }
    return x;
  }

  // Keeps a result for later operands (finite ones only: the others are
  // already common enough).
  void keep(Extended result) {
    if (result.is_finite()) recent_[kept_++ % recent_count] = result;
  }

  // Bases for the power function: a quarter of them within 2^-50 of 1, of
  // either sign, whose powers stay in range for whole exponents past 2^64.
  Extended next_base() {
    const std::uint64_t choice = random_();
    if (choice % 4 != 0) return next();
    const std::uint64_t distance = random_() >> (14 + (choice >> 8) % 50);
    const auto sign = static_cast<std::uint16_t>(((choice >> 2) & 1) << 15);
    if ((choice >> 3) & 1) {
      return Extended::from_bits(static_cast<std::uint16_t>(sign | 0x3FFF),
                                 (std::uint64_t{1} << 63) | distance);
    }
    return Extended::from_bits(static_cast<std::uint16_t>(sign | 0x3FFE), ~distance);
  }

  // Exponents for the power function: mostly of the sizes it meets (whole,
  // whole and a half, any fraction, up to a few hundred), sometimes a whole
  // number of any size up to 2^16383, sometimes any operand at all.
  Extended next_exponent() {
    const std::uint64_t choice = random_();
    const auto small = static_cast<std::int32_t>(choice % 801) - 400;
    switch ((choice >> 16) % 5) {
      case 3: {
        // Mostly just past 2^64, where bases next to 1 still have powers in
        // range, and now and then far beyond.
        const int k = (choice >> 20) & 1 ? 56 + static_cast<int>((choice >> 24) % 24)
                                         : static_cast<int>((choice >> 24) % 16384);
        std::uint64_t significand = random_() | (std::uint64_t{1} << 63);
        if (k < 63) significand = significand >> (63 - k) << (63 - k);
        const auto sign = static_cast<std::uint16_t>(((choice >> 40) & 1) << 15);
        return Extended::from_bits(static_cast<std::uint16_t>(sign | (16383 + k)), significand);
      }
      case 0:
        return Extended::from_integer(small);
      case 1:
        return Extended::from_integer(small) / Extended::from_integer(2);
      case 2: {
        const auto fraction = Extended::from_integer(static_cast<std::int32_t>(choice >> 40)) /
                              Extended::from_integer(1 << 24);
        return Extended::from_integer(small / 10) + fraction;
      }
      default:
        return next();
    }
  }

 private:
  static constexpr int recent_count = 64;
  std::mt19937_64 random_;
  Extended recent_[recent_count];
  unsigned kept_ = 0;
};

struct Tally {
  std::uint64_t compared[kind_count] = {};
  std::uint64_t mismatched[kind_count] = {};

  std::uint64_t total_compared() const {
    std::uint64_t n = 0;
    for (std::uint64_t c : compared) n += c;
    return n;
  }
  std::uint64_t total_mismatched() const {
    std::uint64_t n = 0;
    for (std::uint64_t m : mismatched) n += m;
    return n;
  }
};

inline std::string describe(Kind kind, Extended a, Extended b) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %04X:%016llX %04X:%016llX", kind_name(kind),
                a.sign_exponent(), static_cast<unsigned long long>(a.significand()),
                b.sign_exponent(), static_cast<unsigned long long>(b.significand()));
  return text;
}

// `operations` random operations, every kind in turn; `on_mismatch(text)` is
// called for each disagreement.
template <typename OnMismatch>
void run_random(std::uint64_t seed, std::uint64_t operations, Tally& tally,
                OnMismatch&& on_mismatch) {
  OperandSource source(seed);
  for (std::uint64_t i = 0; i < operations; ++i) {
    const auto kind = static_cast<Kind>(i % kind_count);
    const Extended a = kind == Kind::power ? source.next_base() : source.next();
    const Extended b = kind == Kind::power ? source.next_exponent() : source.next();
    const bool agreed = agree_on(kind, a, b);
    ++tally.compared[static_cast<int>(kind)];
    if (!agreed) {
      ++tally.mismatched[static_cast<int>(kind)];
      on_mismatch(describe(kind, a, b));
    }
    if (i % 4 == 0) source.keep(a * b + a);
    if (i % 4 == 2) source.keep(a / b - a);
  }
}

}  // namespace vx::judge
