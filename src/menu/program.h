// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "console/console.h"
#include "menu/program_values.h"

namespace vx {

// The line the program ends with at the menu, on a screen of its own.
extern const TextView farewell_line;

// The selection header on row 1 and the empty row 2, drawn before an option
// runs: "You selected option: ", the key, "= Calculate", the title upper-cased.
void print_selection_header(Console& console, const MenuValues& menu);

// Runs the program on this Console from its start until it ends, and returns
// the exit status.
int run_program(Console& console);

// The same, with the program-wide values in the caller's hands (tests look at
// them after the program has ended or stopped); tells how the program ended.
ProgramEnded run_program(Console& console, ProgramValues& values);

// The same, calling `after_option` with the option's letter each time an
// option has run to its end, its last screen still in the Console.
ProgramEnded run_program(Console& console, ProgramValues& values,
                         const std::function<void(char letter)>& after_option);

}  // namespace vx
