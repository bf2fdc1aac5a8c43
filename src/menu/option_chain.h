#pragma once

#include "console/console.h"
#include "menu/program_values.h"

namespace vx {

// Runs the option of the letter A to Q, tested in this order; returns when it
// ends. A letter that no option takes ends the chain at once.
void run_option_chain(Console& console, ProgramValues& values);

// Runs the coil calculator (the letter R); the program restarts when it returns.
void run_coil_option(Console& console, ProgramValues& values);

}  // namespace vx
