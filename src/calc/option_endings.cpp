#include "calc/option_endings.h"

namespace vx {

void reject_entry(Console& console) {
  console.print_text("Not a valid value!", LineEnd::new_line);
  console.beep();
  console.wait_for_key();
}

void await_key(Console& console) {
  // Blocks in the device rather than spinning on `poll_key`; the key it
  // delivers is the one the poll loop would have taken.
  console.take_key();
}

}  // namespace vx
