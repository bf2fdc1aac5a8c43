// SPDX-License-Identifier: MIT
#include "menu/program.h"

#include "console/fatal_error.h"
#include "console/palette.h"
#include "menu/menu_options.h"

#ifndef VX_VERSION
#error "VX_VERSION must be defined by the build"
#endif

namespace vx {

const TextView farewell_line = "Thanks for using VoltAmperix " VX_VERSION "...";

namespace {

constexpr TextView title_lines[] = {
    "                         VOLTAMPERIX " VX_VERSION, "                        -----------------",
    "                        by the VA authors",  // credit: columns 25 to 41
    "                            Free to share",  // distribution notice from column 29
};

constexpr TextView hint_line = "   Press a letter from A to R to select the option...";

constexpr int menu_column = 4;
constexpr int title_first_column = 11;  // the description: the blank after "]"
constexpr int title_width = 27;         // up to the column before ">"

// Texts sort character by character by code; a prefix sorts first.
bool sorts_before(TextView a, TextView b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void start(Console& console, ProgramValues& values) {
  fill_db_ratio_table(values.db_ratio_table);
  console.set_text_mode();
  values.menu.normal_fg = colour::bright_white;
  values.menu.normal_bg = colour::blue;
  console.set_colour(colour::bright_white, colour::blue);
  console.clear_screen();
}

void draw_menu(Console& console, MenuValues& menu) {
  console.clear_screen();
  // One pending key is dropped: after an option this is normally the key that
  // ended its last wait.
  console.poll_key();
  menu.choice_key.clear();
  console.set_colour(colour::yellow, menu.normal_bg);
  for (TextView line : title_lines) console.print_text(line, LineEnd::new_line);
  console.set_colour(colour::bright_white);
  console.print_text("", LineEnd::new_line);
  console.print_text(hint_line, LineEnd::new_line);
  console.print_text("", LineEnd::new_line);
  // Each option's line from column 4 of row (letter - 60): the A line on
  // row 5, over the empty line above the hint, and the B line over the hint
  // itself.
  for (const MenuOption& option : menu_options) {
    console.set_cursor(option.letter - 60, menu_column);
    const std::size_t count = option.piece_count();
    for (std::size_t i = 0; i < count; ++i)
      console.print_text(option.pieces[i], i + 1 == count ? LineEnd::new_line : LineEnd::stay);
  }
  console.set_cursor(24, 6);
  console.print_text("[ESC] Exit", LineEnd::stay);
}

[[noreturn]] void farewell(Console& console) {
  console.set_colour(colour::light_grey, colour::black);
  console.clear_screen();
  console.print_text(farewell_line, LineEnd::new_line);
  console.end_program();
}

// Draws the menu, takes a key and runs what it selects. Returns true when the
// program is to restart.
bool menu_round(Console& console, ProgramValues& values,
                const std::function<void(char letter)>& after_option) {
  MenuValues& menu = values.menu;
  draw_menu(console, menu);
  menu.choice_key = console.take_key();
  menu.choice_key = upper_cased(menu.choice_key);
  if (menu.choice_key == "X" || menu.choice_key == "\x1b") farewell(console);
  if (sorts_before(menu.choice_key, "A") || sorts_before("R", menu.choice_key)) return false;
  console.set_colour(colour::yellow);
  const int row = static_cast<unsigned char>(menu.choice_key[0]) - 60;
  menu.option_title.clear();
  for (int column = title_first_column; column < title_first_column + title_width; ++column)
    menu.option_title.push_back(static_cast<char>(console.screen_char(row, column)));
  console.clear_screen();
  print_selection_header(console, menu);
  // The option may read keys of its own into the choice.
  const char letter = menu.choice_key[0];
  if (menu.choice_key == "R") {
    run_coil_option(console, values);
    if (after_option) after_option(letter);
    return true;
  }
  run_option_chain(console, values);
  if (after_option) after_option(letter);
  return false;
}

[[noreturn]] void program_loop(Console& console, ProgramValues& values,
                               const std::function<void(char letter)>& after_option) {
  for (;;) {
    start(console, values);
    while (!menu_round(console, values, after_option)) {
    }
    values = ProgramValues{};
  }
}

}  // namespace

void print_selection_header(Console& console, const MenuValues& menu) {
  console.print_text("You selected option: ", LineEnd::stay);
  console.print_text(menu.choice_key + "= Calculate", LineEnd::stay);
  console.print_text(upper_cased(menu.option_title), LineEnd::new_line);
  console.print_text("", LineEnd::new_line);
}

ProgramEnded run_program(Console& console, ProgramValues& values) {
  return run_program(console, values, {});
}

ProgramEnded run_program(Console& console, ProgramValues& values,
                         const std::function<void(char letter)>& after_option) {
  try {
    try {
      program_loop(console, values, after_option);
    } catch (const Fault& fault) {
      fatal_error(console, fault.kind, fault.place);
    }
  } catch (const ProgramEnded& end) {
    return end;
  }
}

int run_program(Console& console) {
  ProgramValues values;
  return run_program(console, values).status;
}

}  // namespace vx
