#include "numbers/arithmetic.h"

#include <cmath>

namespace vx {

namespace {

// An infinite or undefined result of finite operands can only come from an
// exponent beyond even the extended range, or an invalid operation: both are
// overflows to the system.
Wide checked(long double result) {
  if (std::isnan(result) || std::isinf(result)) return Wide::faulted(ErrorKind::overflow);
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
  if (b.value_ == 0) {
    // Zero by zero is an invalid operation, reported as an overflow.
    return Wide::faulted(a.value_ == 0 ? ErrorKind::overflow : ErrorKind::division_by_zero);
  }
  return checked(a.value_ / b.value_);
}

Wide operator-(Wide a) {
  if (a.fault_) return a;
  return Wide(-a.value_);
}

Wide sqrt(Wide x) {
  if (x.fault()) return x;
  if (x.value() < 0) return Wide::faulted(ErrorKind::overflow);
  return Wide(std::sqrt(x.value()));
}

Wide pow(Wide base, Wide exponent) {
  if (base.fault()) return base;
  if (exponent.fault()) return exponent;
  const long double b = base.value(), e = exponent.value();
  if (b < 0 && std::floor(e) != e) return Wide::faulted(ErrorKind::illegal_function_call);
  if (b == 0 && e < 0) return Wide::faulted(ErrorKind::division_by_zero);
  return checked(std::pow(b, e));
}

Wide floor(Wide x) {
  if (x.fault()) return x;
  return Wide(std::floor(x.value()));
}

double to_double(Wide x, SourceSite where) {
  if (x.fault()) raise_fault(*x.fault(), where);
  const double stored = static_cast<double>(x.value());
  if (std::isinf(stored)) raise_fault(ErrorKind::overflow, where);
  return stored;
}

float to_single(Wide x, SourceSite where) {
  if (x.fault()) raise_fault(*x.fault(), where);
  const float stored = static_cast<float>(x.value());
  if (std::isinf(stored)) raise_fault(ErrorKind::overflow, where);
  return stored;
}

std::int16_t to_integer(Wide x, SourceSite where) {
  if (x.fault()) raise_fault(*x.fault(), where);
  // The default rounding mode sends halves to the even neighbour.
  const long double rounded = std::nearbyint(x.value());
  if (rounded < -32768.0L || rounded > 32767.0L) raise_fault(ErrorKind::overflow, where);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace vx
