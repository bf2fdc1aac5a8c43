// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>

namespace vx {

// The program's name and version, as --version prints them.
extern const char* const program_version_line;

// What --help says of the platform the program was built for: each device's
// main passes its own, the rest of the help is the same everywhere.
struct PlatformHelp {
  const char* screen;  // where it runs: "a terminal", "a console window"
  const char* keys;    // a paragraph on Ctrl+Break and Ctrl+C there
  const char* manual;  // where the manual is
};

// Answers the command line before anything else happens: --help and
// --version write their text to `out` and give status 0, or 1 with one line
// on `err` when the text could not be written out; any other argument gives
// one line on `err` and status 1. With a status `out` is closed, the program
// ending there. None: no arguments, the program starts, `out` untouched.
// Nothing here looks at the screen, so both work without one.
std::optional<int> answer_command_line(int argc, const char* const* argv,
                                       const PlatformHelp& platform, std::FILE* out,
                                       std::FILE* err);

}  // namespace vx
