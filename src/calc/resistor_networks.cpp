// SPDX-License-Identifier: MIT
#include "calc/resistor_networks.h"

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

constexpr std::array<TextView, 5> resistor_prompts = {
    "What is the value of resistor nr 1 (Ohm) =", "What is the value of resistor nr 2 (Ohm) =",
    "What is the value of resistor nr 3 (Ohm) =", "What is the value of resistor nr 4 (Ohm) =",
    "What is the value of resistor nr 5 (Ohm) =",
};

constexpr TextView total_label = "The total resistor in Ohm is =";

// Asks for the resistors and returns how many of them, from the first, make
// up the total (2 to 5), or none when the option has already ended: resistor
// 1 not positive ends it without a word, resistor 2 at zero is refused. A
// zero third or fourth resistor ends the list and is left out itself; the
// fifth ends it whatever it is, and at zero it adds nothing.
std::optional<std::size_t> ask_resistors(Console& console, ResistorValues& values) {
  auto& R = values.R;
  R[0] = prompt_number<double>(console, resistor_prompts[0]);
  if (!(R[0] > 0)) return std::nullopt;
  R[1] = prompt_number<double>(console, resistor_prompts[1]);
  if (R[1] == 0) {
    reject_entry(console);
    return std::nullopt;
  }
  for (std::size_t k = 2; k < 4; ++k) {
    R[k] = prompt_number<double>(console, resistor_prompts[k]);
    if (R[k] == 0) return k;
  }
  R[4] = prompt_number<double>(console, resistor_prompts[4]);
  return 5;
}

void print_total(Console& console, Wide total) {
  console.print_text(total_label, LineEnd::stay);
  // Unlike the Ohm's law results, the cursor stays behind the number while
  // the option waits for its key.
  print_number(console, to_double(total), LineEnd::stay);
  await_key(console);
}

}  // namespace

void parallel_resistors_option(Console& console, ResistorValues& values) {
  const std::optional<std::size_t> asked = ask_resistors(console, values);
  if (!asked) return;
  values.reciprocal_sum = stored_reciprocal_sum(std::span(values.R).first(*asked));
  print_total(console, Wide(1) / values.reciprocal_sum);
}

void series_resistors_option(Console& console, ResistorValues& values) {
  const std::optional<std::size_t> asked = ask_resistors(console, values);
  if (!asked) return;
  print_total(console, wide_sum(std::span(values.R).first(*asked)));
}

}  // namespace vx
