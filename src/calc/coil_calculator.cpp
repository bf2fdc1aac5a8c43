// SPDX-License-Identifier: MIT
#include "calc/coil_calculator.h"

#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

// Millimetres become the inches of the formula through the single nearest to
// 25.4 (25.399999618530273), not through 25.4 itself.
constexpr float millimetres_per_inch = 25.4f;

// A key counts by the number it reads as: a digit is its value, every other
// character (a letter, Esc, the 0 of an extended key) is 0.
double key_value(TextView key) {
  return parse_number(key);
}

// The question text with the entry right behind it: the empty prompt puts
// only "? " between the text and the typed number.
float take_entry(Console& console, TextView question) {
  console.print_text(question, LineEnd::stay);
  return prompt_number<float>(console, "");
}

// Mode 2 asks no unit question, so for it the flag is always the 0 the
// restart left behind: it takes millimetres without saying so.
void set_unit_divisor(CoilValues& v) {
  v.unit_divisor = v.unit_flag != 0 ? 1.0f : millimetres_per_inch;
}

// The diameter's and the length's share of the denominator, each term
// multiplied first and then brought to inches, summed left to right.
Wide denominator_sum(const CoilValues& v) {
  return Wide(18) * v.coil_diameter / v.unit_divisor + Wide(40) * v.coil_length / v.unit_divisor;
}

void inductance_of_a_coil(Console& console, CoilValues& v, Text& choice_key) {
  console.print_text("Do you want the measurements to be in [1] milimeters or [2] inches?",
                     LineEnd::new_line);
  choice_key = console.read_char();
  const double unit = key_value(choice_key);
  if (unit < 1 || unit > 2) return;
  if (unit == 1) {
    console.print_text("You selected milimeters", LineEnd::new_line);
    v.unit_flag = 0;
  } else {
    console.print_text("You selected inches", LineEnd::new_line);
    v.unit_flag = 1;
  }
  console.print_text("", LineEnd::new_line);

  v.coil_diameter = take_entry(console, "Coil diameter form wire center to wire center");
  if (v.coil_diameter == 0) return;
  v.coil_turns = take_entry(console, "Number of turns");
  v.coil_length = take_entry(console, "Coil length");

  set_unit_divisor(v);
  // The squares go through the power function, so a negative diameter or
  // number of turns squares to a positive value.
  const float numerator =
      to_single(pow(Wide(v.coil_diameter) / v.unit_divisor, 2) * pow(Wide(v.coil_turns), 2));
  const float denominator = to_single(denominator_sum(v));
  v.coil_inductance = to_single(Wide(numerator) / denominator);

  console.print_text("", LineEnd::new_line);
  console.print_text("L(uH)=", LineEnd::stay);
  print_number(console, v.coil_inductance, LineEnd::new_line);
  console.wait_for_key();
}

void turns_for_an_inductance(Console& console, CoilValues& v) {
  v.coil_inductance = take_entry(console, "What is the inductance in uH");
  if (v.coil_inductance == 0) return;
  v.coil_diameter = take_entry(console, "Coil diameter form wire center to wire center");
  v.coil_length = take_entry(console, "Coil length");

  set_unit_divisor(v);
  const float S = to_single(denominator_sum(v) * v.coil_inductance);
  v.coil_turns = to_single(sqrt(Wide(S)) / (Wide(v.coil_diameter) / v.unit_divisor));

  console.print_text("", LineEnd::new_line);
  console.print_text("Number of turns=", LineEnd::stay);
  print_number(console, v.coil_turns, LineEnd::new_line);
  console.wait_for_key();
}

}  // namespace

void coil_calculator_option(Console& console, CoilValues& values, Text& choice_key) {
  console.print_text("", LineEnd::new_line);
  console.print_text("[ 1 ] Calculate uH inductance of a existing coil", LineEnd::new_line);
  console.print_text("[ 2 ] Calculate coil out of the inductance value in uH", LineEnd::new_line);
  console.print_text("[ 0 ] return to menu", LineEnd::new_line);
  console.print_text("", LineEnd::new_line);

  // The mode key keeps its case: only the menu's selection is upper-cased.
  choice_key = console.read_char();
  const double mode = key_value(choice_key);
  if (mode > 2 || !(mode > 0)) return;
  if (mode == 2)
    turns_for_an_inductance(console, values);
  else
    inductance_of_a_coil(console, values, choice_key);
}

}  // namespace vx
