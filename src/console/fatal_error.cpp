// SPDX-License-Identifier: MIT
#include "console/fatal_error.h"

namespace vx {

namespace {

constexpr TextView plain_new_line = "\r\n";

// The short pause before the final wait; keys pressed during it are dropped
// along with every key typed before the prompt.
constexpr Ticks final_pause = 5;

[[noreturn]] void final_wait(Console& console) {
  console.present();
  console.write_plain(plain_new_line);
  console.write_plain("Hit any key to return to system");
  // The prompt shows only once the pause is over and the typed-ahead keys are
  // gone, so any key pressed after it appears is the one that ends the wait.
  console.device().pause(final_pause);
  console.discard_keys();
  console.wait_for_key_to_read();
  console.write_plain(plain_new_line);
  console.end_program();
}

}  // namespace

void fatal_error(Console& console, ErrorKind kind, CodePlace place) {
  console.set_ending(Ending::error_report);
  console.set_cursor_shape(CursorShape::hidden);
  Text report;
  report += error_message(kind);
  report += " in ";
  report += "module ";
  report += module_name;
  report += " at address ";
  report += place.text();
  console.write_plain(plain_new_line);
  console.write_plain(report);
  console.write_plain(plain_new_line);
  final_wait(console);
}

void break_end(Console& console) {
  console.set_ending(Ending::break_report);
  console.set_cursor_shape(CursorShape::hidden);
  console.discard_keys();
  console.write_plain("*Break*");
  final_wait(console);
}

}  // namespace vx
