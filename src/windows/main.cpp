// SPDX-License-Identifier: MIT
#include <cstdio>

#include "console/console.h"
#include "menu/command_line.h"
#include "menu/program.h"
#include "windows/console_device.h"
#include "windows/console_help.h"
#include "windows/win32_console_host.h"

int main(int argc, char** argv) {
  // Before anything touches the console: --help and --version work without one.
  if (auto status = vx::answer_command_line(argc, argv, vx::console_help, stdout, stderr))
    return *status;
  if (auto problem = vx::console_problem()) {
    std::fprintf(stderr, "voltamperix: %s\n", problem->c_str());
    return 1;
  }
  vx::Win32ConsoleHost host;
  vx::ConsoleDevice device(host);
  vx::Console console(device);
  return vx::run_program(console);
}
