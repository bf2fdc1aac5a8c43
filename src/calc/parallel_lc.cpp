// SPDX-License-Identifier: MIT
#include "calc/parallel_lc.h"

#include "calc/option_endings.h"
#include "calc/six_point_28.h"
#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

// 10 000 / 6.28, held as a single.
constexpr float impedance_factor = 1592.3567f;
static_assert(static_cast<double>(impedance_factor) == 1592.356689453125);

}  // namespace

void lc_impedance_option(Console& console, ParallelLcValues& v) {
  v.C = prompt_number<std::int16_t>(console, "Type the value of the capacitor in pico Farad:");
  if (v.C <= 0) return;
  v.F = prompt_number<std::int16_t>(console, "Type the frequency in Hertz:");
  if (v.F <= 0) return;
  // The impedance is stored as a 16-bit integer: up to a product of 4859 it
  // does not fit, and the store ends the program with "Overflow" before
  // anything is printed.
  v.Z = to_integer((Wide(impedance_factor) / (Wide(v.C) * v.F)) * 100000.0);
  console.print_text("The impedance of the parallel LC (coil and capacitor) is:", LineEnd::stay);
  print_number(console, v.Z, LineEnd::stay);
  console.print_text(" Ohms", LineEnd::stay);
  wait_leaving_key(console);
}

void lc_resonance_option(Console& console, ParallelLcValues& v) {
  v.C = prompt_number<std::int16_t>(console, "Type the value of the capacitor in pico Farad:");
  if (v.C <= 0) return;
  v.L = prompt_number<std::int16_t>(console, "Type the value of the coil in milli Henry (mH):");
  if (v.L <= 0) return;
  // The root is taken of the full product, which goes beyond 16 bits.
  v.F_resonance = to_double(Wide(1e6) / (sqrt(Wide(v.C) * v.L) * six_point_28));
  console.print_text("The resonance frequency is:", LineEnd::stay);
  print_number(console, v.F_resonance, LineEnd::stay);
  console.print_text(" Hz", LineEnd::stay);
  wait_leaving_key(console);
}

}  // namespace vx
