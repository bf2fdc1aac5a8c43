// SPDX-License-Identifier: MIT
#pragma once

#include "console/console.h"

namespace vx {

// The values of options K and L. Each run sets every value it reads.
struct ReactanceValues {
  double C = 0;   // picofarad (K)
  double L = 0;   // millihenry (L)
  double F = 0;   // hertz (K and L)
  double Xc = 0;  // ohms (K)
  double XL = 0;  // ohms (L)

  friend bool operator==(const ReactanceValues&, const ReactanceValues&) = default;
};

// Option K: the reactance of a capacitor, in whole ohms rounded down.
void capacitor_reactance_option(Console& console, ReactanceValues& values);

// Option L: the reactance of a coil, in whole ohms rounded down.
void coil_reactance_option(Console& console, ReactanceValues& values);

}  // namespace vx
