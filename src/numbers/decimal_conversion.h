// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vx {

// The 16 significant digits of a non-zero magnitude as a whole number,
// 10^15 <= digits < 10^16; the value is about 0.d1 d2 ... d16 times ten to the
// power `point`.
struct DecimalDigits {
  std::uint64_t digits;
  int point;

  friend constexpr bool operator==(const DecimalDigits&, const DecimalDigits&) = default;
};

// The exact value of `magnitude` (finite, above zero) rounded half up to 16
// significant digits, the slow way that is exact for every double; the
// number texts take a quicker way and come here for the few values it cannot
// decide.
DecimalDigits sixteen_digits_exactly(double magnitude);

// The value 0.DIGITS times ten to the power `point` (DIGITS at most 18 of
// '0' to '9', the first not '0'; none at all is 0) correctly rounded to a
// double, ties to the even neighbour, subnormals included; none when it
// rounds beyond the largest double.
std::optional<double> nearest_double(std::string_view digits, std::int64_t point);

// Whether the two conversions above are the standard library's (its
// floating-point to_chars and from_chars) or the program's own whole-number
// arithmetic, which stands in where the library lacks them or the build
// defines VX_OWN_CONVERSIONS. Both give the same results.
bool library_conversions_in_use();

// The bits of a double, without std::bit_cast, which not every library has.
inline std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double double_of(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A double's magnitude as m * 2^e with m a whole number.
struct Binary {
  std::uint64_t m;
  int e;
};

inline Binary binary_of(double magnitude) {
  const std::uint64_t bits = bits_of(magnitude);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return {fraction, -1074};
  return {fraction | std::uint64_t{1} << 52, biased - 1075};
}

}  // namespace vx
