// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/outside_text.h"
#include "terminal/terminal_check.h"
#include "terminal/terminfo.h"

// Last: its capability names are macros.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace vx {

std::optional<std::string> terminal_problem() {
  // Both ends are tested, since keys are read from one and the screen is written to the other.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return std::string("standard input and output must be a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::string("TERM is not set");
  int error = 0;
  // Given an error pointer, setupterm returns on failure instead of printing a message and
  // exiting.
  if (setupterm(term, STDOUT_FILENO, &error) != OK)
    return "unknown terminal type \"" + quoted_outside(term) + "\" (TERM)";
  // Looked up while the terminal description is loaded; only the yes or no is kept past its
  // release.
  const bool can_place = terminfo_string("cup") != nullptr;
  del_curterm(cur_term);
  if (!can_place)
    return "the terminal type \"" + quoted_outside(term) + "\" (TERM) cannot place the cursor";
  return std::nullopt;
}

}  // namespace vx
