// SPDX-License-Identifier: MIT
#pragma once

#include "console/console.h"

namespace vx {

// The two entries of the Ohm's law and power options A to F. Each run sets
// both before it reads either.
struct OhmsLawValues {
  double first_entry = 0;
  double second_entry = 0;

  friend bool operator==(const OhmsLawValues&, const OhmsLawValues&) = default;
};

// A: R = U / I.
void resistance_option(Console& console, OhmsLawValues& values);
// B: I = U / R.
void current_option(Console& console, OhmsLawValues& values);
// C: U = R * I.
void voltage_option(Console& console, OhmsLawValues& values);
// D: P = U * I.
void power_option(Console& console, OhmsLawValues& values);
// E: I = P / U.
void current_from_power_option(Console& console, OhmsLawValues& values);
// F: U = P / I.
void voltage_from_power_option(Console& console, OhmsLawValues& values);

}  // namespace vx
