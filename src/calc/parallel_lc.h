// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/console.h"

namespace vx {

// The values of options O and P. Each run sets every value it reads.
struct ParallelLcValues {
  std::int16_t C = 0;      // picofarad (O and P)
  std::int16_t F = 0;      // hertz, entered (O)
  std::int16_t L = 0;      // millihenry (P)
  std::int16_t Z = 0;      // ohms (O)
  double F_resonance = 0;  // hertz, computed (P)

  friend bool operator==(const ParallelLcValues&, const ParallelLcValues&) = default;
};

// Option O: the impedance, in whole ohms, from a capacitance and a frequency.
// Ends the program with "Overflow" for every product C x F up to 4859.
void lc_impedance_option(Console& console, ParallelLcValues& values);

// Option P: the resonance frequency of a coil and a capacitor.
void lc_resonance_option(Console& console, ParallelLcValues& values);

}  // namespace vx
