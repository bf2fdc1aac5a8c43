#include "menu/option_chain.h"

namespace vx {

void run_option_chain(Console&, ProgramValues& values) {
  const Text& key = values.menu.choice_key;
  (void)key;
}

void run_coil_option(Console&, ProgramValues&) {}

}  // namespace vx
