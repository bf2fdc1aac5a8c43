// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "console/console.h"

namespace vx {

// The resistors of options G and H and the running sum of G. A run reads
// only the resistors it asked for; the others keep an earlier run's values
// and count for nothing.
struct ResistorValues {
  std::array<double, 5> R{};
  double reciprocal_sum = 0;

  friend bool operator==(const ResistorValues&, const ResistorValues&) = default;
};

// G: R = 1 / (1/R1 + 1/R2 + ...), two to five resistors.
void parallel_resistors_option(Console& console, ResistorValues& values);
// H: R = R1 + R2 + ..., two to five resistors.
void series_resistors_option(Console& console, ResistorValues& values);

}  // namespace vx
