// SPDX-License-Identifier: MIT
// A small program on the terminal device for the end-to-end tests and the
// benchmark: the selection header of option B and a line entry after its first
// question, with the break report on Ctrl+C. After Enter it shows the text
// typed and waits for a key; with the argument "fault" it ends with the error
// report of a division by zero instead.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/fatal_error.h"
#include "menu/program.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_device.h"

namespace {

using namespace vx;

// The line editor's core for typing digits: characters are typed, Ins switches
// insert mode (the cursor's shape), Backspace deletes, Enter ends.
Text entry(Console& console) {
  Text text;
  bool insert = false;
  for (;;) {
    console.set_cursor_shape(insert ? CursorShape::lower_half : CursorShape::underline);
    const KeyEntry key = console.next_entry();
    if (key.kind == KeyEntry::Kind::brk || key == KeyEntry::ordinary(3)) {
      console.set_cursor_shape(CursorShape::hidden);
      break_end(console);
    }
    if (key == KeyEntry::ordinary(13)) break;
    if (key == KeyEntry::extended(scan::ins)) {
      insert = !insert;
    } else if (key == KeyEntry::ordinary(8)) {
      if (!text.empty()) {
        text.pop_back();
        console.place_cursor(console.cursor_row(), console.cursor_column() - 1);
        console.write_glyph(' ');
        console.place_cursor(console.cursor_row(), console.cursor_column() - 1);
      }
    } else if (key.kind == KeyEntry::Kind::ordinary && key.code >= 32) {
      text.push_back(static_cast<char>(key.code));
      console.write_glyph(key.code);
    } else {
      console.beep();
    }
  }
  console.set_cursor_shape(CursorShape::hidden);
  console.new_line();
  return text;
}

[[noreturn]] void run(Console& console, bool fault) {
  console.set_text_mode();
  console.set_colour(15, 1);
  console.clear_screen();
  console.set_colour(14);
  MenuValues menu;
  menu.choice_key = "B";
  menu.option_title = " current in Ampere         ";
  print_selection_header(console, menu);
  console.print_text("What is the value of the resistor (Ohm)   =", LineEnd::stay);
  console.print_text("? ", LineEnd::stay);
  const Text typed = entry(console);
  if (fault) raise_fault(ErrorKind::division_by_zero);
  console.print_text("Typed: " + typed, LineEnd::new_line);
  console.wait_for_key();
  console.end_program();
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (auto problem = vx::terminal_problem()) {
    std::fprintf(stderr, "voltamperix-probe: %s\n", problem->c_str());
    return 1;
  }
  const bool fault = argc > 1 && std::strcmp(argv[1], "fault") == 0;
  vx::TerminalDevice device;
  vx::Console console(device);
  try {
    try {
      run(console, fault);
    } catch (const vx::Fault& f) {
      vx::fatal_error(console, f.kind, f.place);
    }
  } catch (const vx::ProgramEnded& end) {
    return end.status;
  }
}
