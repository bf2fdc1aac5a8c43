#pragma once

#include <cstdint>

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
// significant digits. The quick way scales by a 128-bit power of ten and
// hands the few values it cannot decide to the slow, exact way.
DecimalDigits sixteen_digits(double magnitude);
DecimalDigits sixteen_digits_exactly(double magnitude);

}  // namespace vx
