#include <cstdio>

#include "console/console.h"
#include "menu/program.h"
#include "windows/console_device.h"
#include "windows/win32_console_host.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs("voltamperix: takes no arguments\n", stderr);
    return 1;
  }
  if (auto problem = vx::console_problem()) {
    std::fprintf(stderr, "voltamperix: %s\n", problem->c_str());
    return 1;
  }
  vx::Win32ConsoleHost host;
  vx::ConsoleDevice device(host);
  vx::Console console(device);
  return vx::run_program(console);
}
