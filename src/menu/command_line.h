#pragma once

#include <cstdio>
#include <optional>

namespace vx {

// The program's name and version, as --version prints them.
extern const char* const program_version_line;

// Answers the command line before anything else happens: --help and
// --version write their text to `out` and give status 0, any other argument
// one line on `err` and status 1. None: no arguments, the program starts.
// Nothing here looks at the terminal, so both work without one.
std::optional<int> answer_command_line(int argc, const char* const* argv, std::FILE* out,
                                       std::FILE* err);

}  // namespace vx
