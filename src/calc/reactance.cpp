// SPDX-License-Identifier: MIT
#include "calc/reactance.h"

#include "calc/option_endings.h"
#include "calc/six_point_28.h"
#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

// The reactance is shown in whole ohms, always rounded toward minus infinity,
// and still printed as a double.
void print_reactance(Console& console, TextView text, double reactance) {
  console.print_text(text, LineEnd::stay);
  print_number(console, to_double(floor(Wide(reactance))), LineEnd::stay);
  console.print_text(" Ohms", LineEnd::stay);
}

}  // namespace

void capacitor_reactance_option(Console& console, ReactanceValues& v) {
  v.C = prompt_number<double>(console, "Type the value of the capacitor in pico Farad:");
  if (v.C <= 0) return;
  v.F = prompt_number<double>(console, "Type the frequency in Hertz:");
  if (v.F <= 0) return;
  // 10^9 over picofarads, not 10^12: the figure is a thousandth of the
  // physical reactance, and is kept so.
  v.Xc = to_double(Wide(1e9) / ((Wide(v.C) * v.F) * six_point_28));
  print_reactance(console, "The resistance of the capacitor with that frequency is:", v.Xc);
  wait_leaving_key(console);
}

void coil_reactance_option(Console& console, ReactanceValues& v) {
  v.L = prompt_number<double>(console, "Type the value of the coil in milli Henry (mH):");
  if (v.L <= 0) return;
  v.F = prompt_number<double>(console, "Type the frequency in Hertz:");
  if (v.F <= 0) return;
  v.XL = to_double(((Wide(six_point_28) * v.F) * v.L) / 1000.0);
  print_reactance(console, "The resistance of the coil with that frequency is:", v.XL);
  wait_leaving_key(console);
}

}  // namespace vx
