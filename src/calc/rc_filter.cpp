// SPDX-License-Identifier: MIT
#include "calc/rc_filter.h"

#include "calc/option_endings.h"
#include "calc/six_point_28.h"
#include "console/cp437.h"
#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

// Printed line by line from where the option starts; the blanks at the ends
// of some lines are part of the drawing and are printed like the rest.
constexpr const char* high_pass_diagram[] = {
    "  A high pass filter",  //
    " )───┤├────┬────>",     //
    "     C     │",          //
    "          R█",          //
    "           │",          //
    " )─────────┴────>",     //
};

constexpr const char* low_pass_diagram[] = {
    "  A low pass filter",   //
    " )───██████───┬────>",  //
    "       R      │ ",      //
    "           C ─┴─",      //
    "             ─┬─",      //
    "              │ ",      //
    " )────────────┴────>",  //
};

template <std::size_t N>
void corner_frequency(Console& console, RcFilterValues& v, const char* const (&diagram)[N],
                      TextView passed) {
  for (const char* line : diagram) console.print_text(cp437(line), LineEnd::new_line);
  console.print_text("", LineEnd::new_line);
  v.C = prompt_number<std::int16_t>(console, "Type the value of the capacitor in pico Farad:");
  if (v.C <= 0) return;
  v.R = prompt_number<std::int16_t>(console, "Type the value of the resistor in Ohm:");
  if (v.R <= 0) return;
  // The product is formed in floating point: it reaches 32767 squared, far
  // beyond a 16-bit integer, and is never wrapped.
  v.Fg = to_double(Wide(1e10) / ((Wide(v.R) * v.C) * six_point_28));
  console.print_text(passed, LineEnd::stay);
  // The figure shown is ten times the stored corner frequency.
  print_number(console, to_double(Wide(v.Fg) * 10.0), LineEnd::stay);
  console.print_text(" Hz are passed.", LineEnd::new_line);
  wait_leaving_key(console);
}

}  // namespace

void high_pass_filter_option(Console& console, RcFilterValues& values) {
  corner_frequency(console, values, high_pass_diagram, "All frequencies above ");
}

void low_pass_filter_option(Console& console, RcFilterValues& values) {
  corner_frequency(console, values, low_pass_diagram, "All frequencies below ");
}

}  // namespace vx
