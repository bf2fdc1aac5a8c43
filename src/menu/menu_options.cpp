// SPDX-License-Identifier: MIT
#include "menu/menu_options.h"

#include "calc/capacitor_networks.h"
#include "calc/coil_calculator.h"
#include "calc/decibel_screen.h"
#include "calc/ohms_law.h"
#include "calc/parallel_lc.h"
#include "calc/rc_filter.h"
#include "calc/reactance.h"
#include "calc/resistor_networks.h"

namespace vx {

namespace {

// Ties each menu letter to its label and its calculation in one table, and runs entries from it.
// Each entry's function gets all the program's values and hands on the part its calculation works
// with, plus some menu values for the last two. One runner goes through the table by the chosen
// key and leaves out the coils; the other runs the coils directly as the last entry, so that entry
// must stay last.
constexpr char pilcrow = 20;                   // the glyph ¶, standing for pi in the formulas
// 251 does not fit a signed char, hence the cast; converting back to an unsigned byte gives 251
// again.
constexpr char root = static_cast<char>(251);  // √
// The length is given because no null follows the character. The view points at a constant that
// lives as long as the program, so the table can keep it.
constexpr TextView pi(&pilcrow, 1);
constexpr TextView square_root(&root, 1);

}  // namespace

// The size must match the number of entries: with fewer, the array would be filled up with empty
// ones, and the last entry would no longer be the coils.
const std::array<MenuOption, 18> menu_options = {{
    {'A',
     {"  [ A ] resistant in Ohm          > R=U/I"},
     [](Console& c, ProgramValues& v) { resistance_option(c, v.ohms_law); }},
    {'B',
     {"  [ B ] current in Ampere         > I=U/R"},
     [](Console& c, ProgramValues& v) { current_option(c, v.ohms_law); }},
    {'C',
     {"  [ C ] voltage in Volts          > U=R*I"},
     [](Console& c, ProgramValues& v) { voltage_option(c, v.ohms_law); }},
    {'D',
     {"  [ D ] power in Watts            > P=U*I"},
     [](Console& c, ProgramValues& v) { power_option(c, v.ohms_law); }},
    {'E',
     {"  [ E ] current from Watt         > I=P/U"},
     [](Console& c, ProgramValues& v) { current_from_power_option(c, v.ohms_law); }},
    {'F',
     {"  [ F ] voltage from Watt         > U=P/I"},
     [](Console& c, ProgramValues& v) { voltage_from_power_option(c, v.ohms_law); }},
    {'G',
     {"  [ G ] parallel resistants       > R=1/((1/R1)+(1/R2)+(1/R3)...)"},
     [](Console& c, ProgramValues& v) { parallel_resistors_option(c, v.resistors); }},
    {'H',
     {"  [ H ] serie resistants          > R=R1+R2+R3+..."},
     [](Console& c, ProgramValues& v) { series_resistors_option(c, v.resistors); }},
    {'I',
     {"  [ I ] parallel capacitors       > C=C1+C2+C3+..."},
     [](Console& c, ProgramValues& v) { parallel_capacitors_option(c, v.capacitors); }},
    {'J',
     {"  [ J ] serie capacitors          > C=1/((1/C1)+(1/C2)+(1/C3)...)"},
     [](Console& c, ProgramValues& v) { series_capacitors_option(c, v.capacitors); }},
    {'K',
     {"  [ K ] resistance of a capacitor > Xc=1/(2", pi, " F C)"},
     [](Console& c, ProgramValues& v) { capacitor_reactance_option(c, v.reactance); }},
    {'L',
     {"  [ L ] resistance of a coil      > XL=2", pi, " F L"},
     [](Console& c, ProgramValues& v) { coil_reactance_option(c, v.reactance); }},
    {'M',
     {"  [ M ] High Pass filter freq.    > Fg=1/(2", pi, " R C)"},
     [](Console& c, ProgramValues& v) { high_pass_filter_option(c, v.rc_filter); }},
    {'N',
     {"  [ N ] Low Pass filter freq.     > Fg=1/(2", pi, " R C)"},
     [](Console& c, ProgramValues& v) { low_pass_filter_option(c, v.rc_filter); }},
    {'O',
     {"  [ O ] Impedance of parallel LC  > Z=1/(2", pi, " F C)"},
     [](Console& c, ProgramValues& v) { lc_impedance_option(c, v.parallel_lc); }},
    {'P',
     {"  [ P ] Frequency of parallel LC  > F=1/(2", pi, " ", square_root, "LC)"},
     [](Console& c, ProgramValues& v) { lc_resonance_option(c, v.parallel_lc); }},
    {'Q',
     {"  [ Q ] dB calculations"},
     [](Console& c, ProgramValues& v) {
       // Besides its own values and ratio table, this option is handed the menu's key and normal
       // colours.
       decibel_option(c, v.decibel, v.db_ratio_table, v.menu.choice_key, v.menu.normal_fg,
                      v.menu.normal_bg);
     }},
    {'R',
     {"  [ R ] Coils"},
     [](Console& c, ProgramValues& v) { coil_calculator_option(c, v.coil, v.menu.choice_key); }},
}};

// The table is passed through once, in order. If the key changes from C to F while C runs, F still
// runs in the same pass; if it changes to A, nothing more runs for it until the next call. The
// match is exact, so a small letter starts nothing.
void run_option_chain(Console& console, ProgramValues& values) {
  // Each block tests the key as it stands when its turn comes.
  for (const MenuOption& option : menu_options)
    if (option.letter != 'R' && values.menu.choice_key == TextView(&option.letter, 1))
      option.run(console, values);
}

// Does not look at the key: the caller decides when the coils are due.
void run_coil_option(Console& console, ProgramValues& values) {
  menu_options.back().run(console, values);
}

}  // namespace vx
