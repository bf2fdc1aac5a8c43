// SPDX-License-Identifier: MIT
#include <clocale>
#include <cstdio>

#include "console/console.h"
#include "menu/command_line.h"
#include "menu/program.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_device.h"
#include "terminal/terminal_help.h"

// Each check returns early, so the device is built only once the arguments, the locale and the
// terminal have passed.
int main(int argc, char** argv) {
  // Before anything touches the terminal: --help and --version work without one.
  if (auto status = vx::answer_command_line(argc, argv, vx::terminal_help, stdout, stderr))
    return *status;
  // The device's glyph tables and key conversion ask the locale, so it must be set first.
  std::setlocale(LC_ALL, "");
  if (auto problem = vx::terminal_problem()) {
    std::fprintf(stderr, "voltamperix: %s\n", problem->c_str());
    return 1;
  }
  try {
    // Unwinding destroys both objects before the handler prints.
    vx::TerminalDevice device;
    vx::Console console(device);
    return vx::run_program(console);
  } catch (const vx::TerminalLost&) {
    std::fputs("voltamperix: the terminal was lost\n", stderr);
    return 1;
  }
}
