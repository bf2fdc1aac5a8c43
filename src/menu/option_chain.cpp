/*
 * Passes control from the menu to the calculator of the chosen letter, handing over that
 * calculator's part of the program-wide values. Options of one group share a part, A to F for
 * instance, and it outlives the call. R has its own entry point because menu_round asks for a
 * restart only after that one.
 */
#include "menu/option_chain.h"

#include "calc/capacitor_networks.h"
#include "calc/coil_calculator.h"
#include "calc/decibel_screen.h"
#include "calc/ohms_law.h"
#include "calc/parallel_lc.h"
#include "calc/rc_filter.h"
#include "calc/reactance.h"
#include "calc/resistor_networks.h"

namespace vx {

void run_option_chain(Console& console, ProgramValues& values) {
  // A reference, so each test below reads the choice as it stands then, not as it was on entry.
  const Text& key = values.menu.choice_key;
  if (key == "A") resistance_option(console, values.ohms_law);
  if (key == "B") current_option(console, values.ohms_law);
  if (key == "C") voltage_option(console, values.ohms_law);
  if (key == "D") power_option(console, values.ohms_law);
  if (key == "E") current_from_power_option(console, values.ohms_law);
  if (key == "F") voltage_from_power_option(console, values.ohms_law);
  if (key == "G") parallel_resistors_option(console, values.resistors);
  if (key == "H") series_resistors_option(console, values.resistors);
  if (key == "I") parallel_capacitors_option(console, values.capacitors);
  if (key == "J") series_capacitors_option(console, values.capacitors);
  if (key == "K") capacitor_reactance(console, values.reactance);
  if (key == "L") coil_reactance(console, values.reactance);
  if (key == "M") high_pass_filter(console, values.rc_filter);
  if (key == "N") low_pass_filter(console, values.rc_filter);
  if (key == "O") lc_impedance(console, values.parallel_lc);
  if (key == "P") lc_resonance(console, values.parallel_lc);
  // Tested last: this option is handed the choice itself, and a key stored there could match a
  // test placed after it.
  if (key == "Q")
    decibel_option(console, values.decibel, values.db_ratio_table, values.menu.choice_key,
                   values.menu.normal_fg, values.menu.normal_bg);
}

void run_coil_option(Console& console, ProgramValues& values) {
  coil_calculator(console, values.coil, values.menu.choice_key);
}

}  // namespace vx
