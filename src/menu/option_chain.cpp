#include "menu/option_chain.h"

#include "decibel/decibel_screen.h"

namespace vx {

void run_option_chain(Console& console, ProgramValues& values) {
  const Text& key = values.menu.choice_key;
  if (key == "Q")
    decibel_option(console, values.decibel, values.db_ratio_table, values.menu.choice_key,
                   values.menu.normal_fg, values.menu.normal_bg);
}

void run_coil_option(Console&, ProgramValues&) {}

}  // namespace vx
