// SPDX-License-Identifier: MIT
#include "calc/option_endings.h"

namespace vx {

void reject_entry(Console& console) {
  console.print_text("Not a valid value!", LineEnd::new_line);
  console.beep();
  console.wait_for_key();
}

void await_key(Console& console) {
  // Blocks until the device delivers a key, and consumes it.
  console.take_key();
}

void wait_leaving_key(Console& console) {
  console.wait_for_key();
}

}  // namespace vx
