// SPDX-License-Identifier: MIT
#pragma once

#include "console/console.h"
#include "console/fault.h"

namespace vx {

// The module name every error report shows.
inline constexpr TextView module_name = "VOLTAMX1";

// Writes the error report at the cursor ("Overflow in module VOLTAMX1 at
// address 1A2B:0042") and ends the program after the final wait.
[[noreturn]] void fatal_error(Console& console, ErrorKind kind, CodePlace place);

// The end after Ctrl+Break or Ctrl+C in a line entry: "*Break*" from the
// cursor, then the final wait.
[[noreturn]] void break_end(Console& console);

}  // namespace vx
