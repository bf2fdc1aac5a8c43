// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "console/console.h"
#include "console/text.h"

namespace vx {

// The unit and capacitances of options I and J. A run reads only the
// capacitors it asked for.
struct CapacitorValues {
  // "micro Farad", "nano Farad" or "pico Farad": it names the unit in the
  // prompts and the result and scales nothing.
  Text capacitor_unit;
  std::array<double, 5> C{};  // C1 to C5
  double reciprocal_sum = 0;

  friend bool operator==(const CapacitorValues&, const CapacitorValues&) = default;
};

// I: C = C1 + C2 + ..., two to five capacitors.
void parallel_capacitors_option(Console& console, CapacitorValues& values);
// J: C = 1 / (1/C1 + 1/C2 + ...), two to five capacitors.
void series_capacitors_option(Console& console, CapacitorValues& values);

}  // namespace vx
