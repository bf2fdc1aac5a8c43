// SPDX-License-Identifier: MIT
#pragma once

#include "menu/command_line.h"

namespace vx {

// --help in a Windows console: the real Ctrl+Break key, the manual that
// comes in the zip beside the program.
inline constexpr PlatformHelp console_help{
    "a console window",
    "Ctrl+Break ends a line entry with the break report, as Ctrl+C does there;\n"
    "Ctrl+Alt+C stands for Ctrl+Break on keyboards without a Break key.\n"
    "Anywhere else Ctrl+C is an ordinary key.\n",
    "voltamperix.txt, next to voltamperix.exe",
};

}  // namespace vx
