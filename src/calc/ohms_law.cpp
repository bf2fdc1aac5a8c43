// SPDX-License-Identifier: MIT
#include "calc/ohms_law.h"

#include "calc/option_endings.h"
#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

enum class FirstTest : std::uint8_t {
  not_zero,  // A: a negative current is let through
  positive,  // B to F
};

// What one of the six options asks, tests and prints. The prompts are padded
// by hand, each pair to its own width, so the "=" signs of the two questions
// stand one above the other.
struct TwoEntryOption {
  TextView first_prompt;
  FirstTest first_test;
  TextView second_prompt;
  TextView result_label;
  Wide (*result)(Wide first, Wide second);
};

constexpr TwoEntryOption option_a{
    "What is the value of the current (Ampere)=", FirstTest::not_zero,
    "What is the value of the voltage (Volts) =", "The restistor value in Ohm is =",
    [](Wide current, Wide voltage) { return voltage / current; }};

constexpr TwoEntryOption option_b{
    "What is the value of the resistor (Ohm)   =", FirstTest::positive,
    "What is the value of the voltage  (Volts) =", "The current in Ampere is =",
    [](Wide R, Wide voltage) { return voltage / R; }};

constexpr TwoEntryOption option_c{
    "What is the value of the resistor (Ohm)    =", FirstTest::positive,
    "What is the value of the current  (Ampere) =", "The voltage in Volts is =",
    [](Wide R, Wide current) { return current * R; }};

constexpr TwoEntryOption option_d{
    "What is the value of the voltage (Volts)  =", FirstTest::positive,
    "What is the value of the current (Ampere) =", "The power consumption in Watts is =",
    [](Wide voltage, Wide current) { return current * voltage; }};

constexpr TwoEntryOption option_e{
    "What is the value of the power   (Watts) =", FirstTest::positive,
    "What is the value of the voltage (Volts) =", "The current in Ampere is =",
    [](Wide P, Wide voltage) { return P / voltage; }};

constexpr TwoEntryOption option_f{
    "What is the value of the power   (Watts)  =", FirstTest::positive,
    "What is the value of the current (Ampere) =", "The voltage in Volts is =",
    [](Wide P, Wide current) { return P / current; }};

bool passes(FirstTest test, double entry) {
  return test == FirstTest::not_zero ? entry != 0 : entry > 0;
}

void run_two_entry_option(Console& console, OhmsLawValues& values, const TwoEntryOption& option) {
  values.first_entry = prompt_number<double>(console, option.first_prompt);
  if (!passes(option.first_test, values.first_entry)) return;
  values.second_entry = prompt_number<double>(console, option.second_prompt);
  // Only the second entry's exact zero is refused: a negative one goes through.
  if (values.second_entry == 0) return reject_entry(console);
  console.print_text(option.result_label, LineEnd::stay);
  // A result beyond the double range ends the program here, where it is stored.
  const double result = to_double(option.result(values.first_entry, values.second_entry));
  print_number(console, result, LineEnd::new_line);
  await_key(console);
}

}  // namespace

void resistance_option(Console& console, OhmsLawValues& values) {
  run_two_entry_option(console, values, option_a);
}

void current_option(Console& console, OhmsLawValues& values) {
  run_two_entry_option(console, values, option_b);
}

void voltage_option(Console& console, OhmsLawValues& values) {
  run_two_entry_option(console, values, option_c);
}

void power_option(Console& console, OhmsLawValues& values) {
  run_two_entry_option(console, values, option_d);
}

void current_from_power_option(Console& console, OhmsLawValues& values) {
  run_two_entry_option(console, values, option_e);
}

void voltage_from_power_option(Console& console, OhmsLawValues& values) {
  run_two_entry_option(console, values, option_f);
}

}  // namespace vx
