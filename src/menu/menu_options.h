// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>

#include "console/console.h"
#include "console/text.h"
#include "menu/program_values.h"

namespace vx {

// One option of the menu: its letter, its menu line and what runs it.
struct MenuOption {
  char letter;
  std::array<TextView, 5> pieces;  // printed one after the other; unused ones are empty
  void (*run)(Console& console, ProgramValues& values);

  std::size_t piece_count() const {
    std::size_t n = 0;
    while (n < pieces.size() && !pieces[n].empty()) ++n;
    return n;
  }
};

// The eighteen options, A to R in the menu's order.
extern const std::array<MenuOption, 18> menu_options;

// Runs the option of the letter A to Q, tested in this order; returns when it
// ends. A letter that no option takes ends the chain at once.
void run_option_chain(Console& console, ProgramValues& values);

// Runs the coil calculator (the letter R); the program restarts when it returns.
void run_coil_option(Console& console, ProgramValues& values);

}  // namespace vx
