// SPDX-License-Identifier: MIT
#pragma once

#include "menu/command_line.h"

namespace vx {

// --help on a terminal: its keys for Ctrl+Break, the manual page.
inline constexpr PlatformHelp terminal_help{
    "a terminal",
    "Terminals have no Ctrl+Break key: Ctrl+Alt+C stands for it, and so does\n"
    "Ctrl+Pause where the terminal reports every key, and a SIGINT sent to the\n"
    "program. Ctrl+C is an ordinary key outside a line entry.\n",
    "man voltamperix",
};

}  // namespace vx
