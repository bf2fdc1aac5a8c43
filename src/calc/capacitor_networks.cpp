// SPDX-License-Identifier: MIT
#include "calc/capacitor_networks.h"

#include <cstddef>
#include <optional>
#include <span>

#include "calc/network_sums.h"
#include "calc/option_endings.h"
#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

constexpr TextView unit_question =
    "Type the first letter of the capacitor unit, (M)icro, (N)ano or (P)ico:";
constexpr TextView unit_refusal = "Invalid entry! Type first letter: M(icro), N(ano) or P(pico)";

// Chooses the unit by one unechoed key. Any key but M, N or P in either case
// (Enter, Esc and the extended keys included) is refused, and there is no
// second try: false then, and the option has ended.
bool ask_unit(Console& console, CapacitorValues& values) {
  console.print_text(unit_question, LineEnd::new_line);
  switch (upper_cased(console.read_char()[0])) {
    case 'M':
      values.capacitor_unit = "micro Farad";
      return true;
    case 'N':
      values.capacitor_unit = "nano Farad";
      return true;
    case 'P':
      values.capacitor_unit = "pico Farad";
      return true;
    default:
      console.print_text(unit_refusal, LineEnd::new_line);
      console.beep();
      console.wait_for_key();
      return false;
  }
}

// The question is printed before the entry rather than as its prompt, so a
// bad entry brings back only the "? " of the entry, on a row of its own.
double ask_capacitor(Console& console, const CapacitorValues& values, char number) {
  console.print_text(Text("What is the value of capacitor nr ") + number + " in ", LineEnd::stay);
  console.print_text(values.capacitor_unit, LineEnd::stay);
  console.print_text(" =", LineEnd::stay);
  return prompt_number<double>(console, "");
}

// Asks for the capacitors and returns how many of them, from the first, make
// up the total (2 to 5), or none when the option has already ended. C1 or C2
// at zero is refused; C3 or C4 at zero ends the list and is left out itself;
// C5 ends it whatever it is, and at zero it adds nothing to the series.
std::optional<std::size_t> ask_capacitors(Console& console, CapacitorValues& values) {
  if (!ask_unit(console, values)) return std::nullopt;
  auto& C = values.C;
  for (std::size_t k = 0; k < 2; ++k) {
    C[k] = ask_capacitor(console, values, static_cast<char>('1' + k));
    if (C[k] == 0) {
      reject_entry(console);
      return std::nullopt;
    }
  }
  for (std::size_t k = 2; k < 4; ++k) {
    C[k] = ask_capacitor(console, values, static_cast<char>('1' + k));
    if (C[k] == 0) return k;
  }
  C[4] = ask_capacitor(console, values, '5');
  return 5;
}

void print_total(Console& console, const CapacitorValues& values, Wide total) {
  console.print_text("The capacitor in ", LineEnd::stay);
  console.print_text(values.capacitor_unit, LineEnd::stay);
  console.print_text(" is =", LineEnd::stay);
  print_number(console, to_double(total), LineEnd::stay);
  await_key(console);
}

}  // namespace

void parallel_capacitors_option(Console& console, CapacitorValues& values) {
  const std::optional<std::size_t> asked = ask_capacitors(console, values);
  if (!asked) return;
  print_total(console, values, wide_sum(std::span(values.C).first(*asked)));
}

void series_capacitors_option(Console& console, CapacitorValues& values) {
  const std::optional<std::size_t> asked = ask_capacitors(console, values);
  if (!asked) return;
  values.reciprocal_sum = stored_reciprocal_sum(std::span(values.C).first(*asked));
  print_total(console, values, Wide(1) / values.reciprocal_sum);
}

}  // namespace vx
