// SPDX-License-Identifier: MIT
#include "numbers/arithmetic.h"

#include <cmath>

namespace vx {

namespace {

// An infinite or undefined result of finite operands can only come from an
// exponent beyond even the extended range, or an invalid operation: both are
// overflows to the program.
Wide checked(Extended result) {
  if (!result.is_finite()) return Wide::faulted(ErrorKind::overflow);
  return Wide(result);
}

}  // namespace

Wide operator+(Wide a, Wide b) {
  if (a.fault_) return a;
  if (b.fault_) return b;
  return checked(a.value_ + b.value_);
}

Wide operator-(Wide a, Wide b) {
  if (a.fault_) return a;
  if (b.fault_) return b;
  return checked(a.value_ - b.value_);
}

Wide operator*(Wide a, Wide b) {
  if (a.fault_) return a;
  if (b.fault_) return b;
  return checked(a.value_ * b.value_);
}

Wide operator/(Wide a, Wide b) {
  if (a.fault_) return a;
  if (b.fault_) return b;
  if (b.value_.is_zero()) {
    // Zero by zero is an invalid operation, reported as an overflow.
    return Wide::faulted(a.value_.is_zero() ? ErrorKind::overflow : ErrorKind::division_by_zero);
  }
  return checked(a.value_ / b.value_);
}

Wide operator-(Wide a) {
  if (a.fault_) return a;
  return Wide(-a.value_);
}

Wide sqrt(Wide x) {
  if (x.fault()) return x;
  if (x.value() < Extended()) return Wide::faulted(ErrorKind::overflow);
  return checked(sqrt(x.value()));
}

Wide pow(Wide base, Wide exponent) {
  if (base.fault()) return base;
  if (exponent.fault()) return exponent;
  const Extended b = base.value(), e = exponent.value();
  if (b < Extended() && !(floor(e) == e)) return Wide::faulted(ErrorKind::illegal_function_call);
  if (b.is_zero() && e < Extended()) return Wide::faulted(ErrorKind::division_by_zero);
  return checked(pow(b, e));
}

Wide floor(Wide x) {
  if (x.fault()) return x;
  return Wide(floor(x.value()));
}

double to_double(Wide x, SourceSite where) {
  if (x.fault()) raise_fault(*x.fault(), where);
  const double stored = x.value().to_double();
  if (std::isinf(stored)) raise_fault(ErrorKind::overflow, where);
  return stored;
}

float to_single(Wide x, SourceSite where) {
  if (x.fault()) raise_fault(*x.fault(), where);
  const float stored = x.value().to_single();
  if (std::isinf(stored)) raise_fault(ErrorKind::overflow, where);
  return stored;
}

std::int16_t to_integer(Wide x, SourceSite where) {
  if (x.fault()) raise_fault(*x.fault(), where);
  // Halves go to the even neighbour.
  const std::optional<std::int64_t> rounded = x.value().nearest_integer();
  if (!rounded || *rounded < -32768 || *rounded > 32767) raise_fault(ErrorKind::overflow, where);
  return static_cast<std::int16_t>(*rounded);
}

}  // namespace vx
