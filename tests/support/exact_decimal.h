// SPDX-License-Identifier: MIT
#pragma once

// Exact decimal expansions of binary values, worked out with whole numbers in
// base 10^9: the judge of the number texts and of the number syntax, built
// another way than the program's own conversions.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace vx::testing {

// A non-negative whole number in base 10^9, least significant limb first.
using Big = std::vector<std::uint32_t>;
inline constexpr std::uint32_t limb_base = 1'000'000'000;

inline void multiply(Big& n, std::uint64_t factor) {
  __extension__ typedef unsigned __int128 wide;
  wide carry = 0;
  for (std::uint32_t& limb : n) {
    const wide t = static_cast<wide>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(t % limb_base);
    carry = t / limb_base;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % limb_base));
    carry /= limb_base;
  }
}

inline std::string decimal(const Big& n) {
  std::string s = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    s += std::string(9 - limb.size(), '0') + limb;
  }
  return s;
}

// powers[i] = base^i, as far as a double's exponents (and their halves) reach.
inline std::vector<Big> powers_of(std::uint64_t base, std::size_t count) {
  std::vector<Big> powers{Big{1}};
  while (powers.size() < count) {
    Big next = powers.back();
    multiply(next, base);
    powers.push_back(std::move(next));
  }
  return powers;
}

inline const std::vector<Big>& powers_of_two() {
  static const std::vector<Big> p = powers_of(2, 972);
  return p;
}
inline const std::vector<Big>& powers_of_five() {
  static const std::vector<Big> p = powers_of(5, 1077);
  return p;
}

// Significant digits and the point position E: the value is 0.digits times
// ten to the power E. Trailing zeros are dropped unless said otherwise.
struct DigitsAndPoint {
  std::string digits;
  int point = 0;
  friend bool operator==(const DigitsAndPoint&, const DigitsAndPoint&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const DigitsAndPoint& d) {
  return out << "0." << d.digits << " E" << d.point;
}

inline void drop_trailing_zeros(DigitsAndPoint& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// The order of two positive values without trailing zeros: -1, 0 or 1.
inline int compare(const DigitsAndPoint& a, const DigitsAndPoint& b) {
  if (a.point != b.point) return a.point < b.point ? -1 : 1;
  const int c = a.digits.compare(b.digits);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The exact value of m * 2^e, m > 0, all its digits.
inline DigitsAndPoint exact_digits(std::uint64_t m, int e) {
  Big n = e >= 0 ? powers_of_two()[static_cast<std::size_t>(e)]
                 : powers_of_five()[static_cast<std::size_t>(-e)];
  multiply(n, m);
  DigitsAndPoint d;
  d.digits = decimal(n);
  d.point = static_cast<int>(d.digits.size()) - (e < 0 ? -e : 0);
  drop_trailing_zeros(d);
  return d;
}

// Rounds a digit string half up to `keep` digits (padding with zeros).
inline void round_half_up(DigitsAndPoint& d, std::size_t keep) {
  const bool up = d.digits.size() > keep && d.digits[keep] >= '5';
  d.digits.resize(keep, '0');
  if (!up) return;
  std::size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.assign(keep, '0');
    d.digits[0] = '1';
    ++d.point;
  } else {
    ++d.digits[i - 1];
  }
}

// One more in the last digit, carried as far as it goes.
inline void raise_last_digit(DigitsAndPoint& d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits = "1" + d.digits;
    d.digits.pop_back();
    ++d.point;
  } else {
    ++d.digits[i - 1];
  }
  drop_trailing_zeros(d);
}

// A finite double's magnitude as m * 2^e with m a whole number.
struct BinaryValue {
  std::uint64_t m;
  int e;
};

inline BinaryValue binary_value(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0) return {m, -1074};
  return {m | std::uint64_t{1} << 52, biased - 1075};
}

// A floating value from its bits, and back.
template <class Value, class Bits>
Value value_of_bits(Bits bits) {
  static_assert(sizeof(Value) == sizeof(Bits));
  Value v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// How many random cases a comparison with the exact expansions runs;
// VX_NUMBER_PATTERNS raises it for a long run.
inline std::size_t pattern_count() {
  if (const char* env = std::getenv("VX_NUMBER_PATTERNS")) return std::strtoull(env, nullptr, 10);
  return 100'000;
}

}  // namespace vx::testing
