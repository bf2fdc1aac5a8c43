// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "console/fault.h"
#include "numbers/extended.h"

namespace vx {

// One intermediate result of a computation. The first operation that cannot
// be carried out (a division by zero, an invalid operation) marks the result,
// and every result computed from it; the fault is raised where the value is
// stored, by `to_double`, `to_single` or `to_integer`. So a formula reads as
// a formula:
//
//   Xc = to_double(Wide(1e9) / ((Wide(C) * F) * six_point_28));
//
// Intermediate results carry a 64-bit significand and a far wider exponent
// range than a double (`Extended`), the same on every processor.
class Wide {
 public:
  constexpr Wide(Extended v) : value_(v) {}                    // NOLINT: numbers widen implicitly
  Wide(double v) : value_(Extended::from_double(v)) {}         // NOLINT
  Wide(float v) : value_(Extended::from_single(v)) {}          // NOLINT
  Wide(int v) : value_(Extended::from_integer(v)) {}           // NOLINT
  Wide(std::int16_t v) : value_(Extended::from_integer(v)) {}  // NOLINT

  static constexpr Wide faulted(ErrorKind kind) {
    Wide w{Extended()};
    w.fault_ = kind;
    return w;
  }

  constexpr Extended value() const { return value_; }
  constexpr std::optional<ErrorKind> fault() const { return fault_; }

  friend Wide operator+(Wide a, Wide b);
  friend Wide operator-(Wide a, Wide b);
  friend Wide operator*(Wide a, Wide b);
  friend Wide operator/(Wide a, Wide b);
  friend Wide operator-(Wide a);

 private:
  Extended value_;
  std::optional<ErrorKind> fault_;
};

Wide sqrt(Wide x);
// The general power function: a negative base with an exponent that is not a
// whole number is an illegal function call.
Wide pow(Wide base, Wide exponent);
// The largest whole number not greater than x.
Wide floor(Wide x);

// Stores an intermediate result as a double, a single or a 16-bit integer:
// rounded to nearest (the integer with ties to even); a fault of the
// computation, or a value beyond the kind's range, ends the program here.
double to_double(Wide x, SourceSite where = SourceSite::here());
float to_single(Wide x, SourceSite where = SourceSite::here());
std::int16_t to_integer(Wide x, SourceSite where = SourceSite::here());

}  // namespace vx
