// SPDX-License-Identifier: MIT
// The calculator in a browser page: the same program as on the terminal, run
// again each time the user asks for it after it has ended.
#include "browser/browser_device.h"
#include "console/console.h"
#include "menu/program.h"

int main() {
  vx::BrowserDevice device;
  for (;;) {
    vx::Console console(device);
    vx::ProgramValues values;
    const vx::ProgramEnded end = vx::run_program(console, values);
    device.wait_for_restart(end);
  }
}
