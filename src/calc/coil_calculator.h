// SPDX-License-Identifier: MIT
#pragma once

#include "console/console.h"
#include "console/text.h"

namespace vx {

// The coil calculator's program-wide values, all singles. The restart that
// follows every run clears them, so each run starts with all of them 0.
struct CoilValues {
  float coil_diameter = 0;    // wire centre to wire centre, in the unit of the run
  float coil_turns = 0;       // an entry in mode 1, the result in mode 2
  float coil_length = 0;      // in the unit of the run
  float coil_inductance = 0;  // microhenry: the result in mode 1, an entry in mode 2
  float unit_flag = 0;        // 0 millimetres, 1 inches; only mode 1 asks
  float unit_divisor = 0;     // 25.4 for millimetres, 1 for inches

  friend bool operator==(const CoilValues&, const CoilValues&) = default;
};

// The single-layer air coil, L = d² N² / (18 d + 40 l) in microhenry and
// inches: mode 1 gives the inductance of a coil from its measurements, mode 2
// the turns for a wanted inductance. The keys read here land in `choice_key`,
// as the menu's own answers do. Every way out is a return, after which the
// program starts anew.
void coil_calculator_option(Console& console, CoilValues& values, Text& choice_key);

}  // namespace vx
