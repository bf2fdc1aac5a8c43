// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace vx {

// A binary floating-point number in the 80-bit extended format: a sign, a
// 15-bit biased exponent and a 64-bit significand whose top bit is written
// out. Every operation rounds its exact result once, to nearest with ties to
// even at 64 bits, with gradual underflow below 2^-16382 and infinity beyond
// the largest finite value. The arithmetic is done on integers alone, so the
// same source gives the same bits on every processor and in every rounding
// mode of the host.
//
// An invalid operation (0/0, the square root of a negative number, infinity
// minus infinity) gives the one default not-a-number: sign set, exponent all
// ones, significand 0xC000000000000000.
class Extended {
 public:
  constexpr Extended() = default;  // +0

  // The value of the given fields, bit for bit.
  static constexpr Extended from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended x;
    x.sign_exponent_ = sign_exponent;
    x.significand_ = significand;
    return x;
  }
  constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  // Exact: every double, single and 32-bit integer is an extended value.
  static Extended from_double(double value);
  static Extended from_single(float value);
  static Extended from_integer(std::int32_t value);

  // Rounded once from the extended value, to nearest with ties to even,
  // subnormals included; beyond the kind's range the result is infinite.
  double to_double() const;
  float to_single() const;

  static constexpr Extended largest() { return from_bits(0x7FFE, ~std::uint64_t{0}); }
  static constexpr Extended infinity(bool negative = false) {
    return from_bits(negative ? 0xFFFF : 0x7FFF, std::uint64_t{1} << 63);
  }
  static constexpr Extended default_nan() { return from_bits(0xFFFF, std::uint64_t{3} << 62); }

  constexpr bool sign() const { return (sign_exponent_ & 0x8000) != 0; }
  constexpr int biased_exponent() const { return sign_exponent_ & 0x7FFF; }
  // A significand without its top bit under a nonzero exponent is not a
  // number the format allows; such patterns count as not-a-number.
  constexpr bool is_nan() const {
    if (biased_exponent() == 0x7FFF) return (significand_ << 1) != 0 || (significand_ >> 63) == 0;
    return biased_exponent() != 0 && (significand_ >> 63) == 0;
  }
  constexpr bool is_infinite() const {
    return biased_exponent() == 0x7FFF && significand_ == (std::uint64_t{1} << 63);
  }
  constexpr bool is_finite() const { return biased_exponent() != 0x7FFF && !is_nan(); }
  constexpr bool is_zero() const { return biased_exponent() == 0 && significand_ == 0; }

  // Whether the value is a whole number (infinities and not-a-number are not).
  bool is_integer() const;

  // The nearest whole number, halves to the even one, where its magnitude is
  // below 2^62; nothing for larger values, infinities and not-a-number.
  std::optional<std::int64_t> nearest_integer() const;

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend constexpr Extended operator-(Extended a) {
    return from_bits(a.sign_exponent_ ^ 0x8000, a.significand_);
  }

  // Ordered comparisons as for any binary floating point: -0 equals +0, and
  // not-a-number is unordered with everything, itself included.
  friend bool operator==(Extended a, Extended b);
  friend bool operator<(Extended a, Extended b);
  friend bool operator<=(Extended a, Extended b) { return a < b || a == b; }
  friend bool operator>(Extended a, Extended b) { return b < a; }
  friend bool operator>=(Extended a, Extended b) { return b < a || a == b; }

  // Bit for bit, signs of zeros and not-a-number patterns included.
  constexpr bool same_bits(Extended other) const {
    return sign_exponent_ == other.sign_exponent_ && significand_ == other.significand_;
  }

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

// Correctly rounded; the root of -0 is -0.
Extended sqrt(Extended x);
// The largest whole number not greater than x (exact).
Extended floor(Extended x);
// The power function with the usual special cases (x^0 = 1, 1^y = 1, a
// negative base with an exponent that is not whole is not-a-number).
// Whole exponents, of any size the type holds, are within an ulp: the power
// is carried at 256 bits and rounded once, so it is the correctly rounded
// one but where the exact power lies within a part in 2^100 of an ulp of
// halfway between two neighbours, and exact where the exact power fits.
// The other exponents are not correctly rounded (see the source).
Extended pow(Extended base, Extended exponent);

}  // namespace vx
