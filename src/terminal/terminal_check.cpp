/*
 * Tests in turn that standard input and output are terminals, that TERM is set and known, and that
 * its description can place the cursor; the first test to fail gives the message.
 */
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "terminal/terminal_device.h"
#include "terminal/terminfo.h"

// Last: its capability names are macros.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace vx {

std::optional<std::string> terminal_problem() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return std::string("standard input and output must be a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::string("TERM is not set");
  int error = 0;
  // Given an error pointer, setupterm returns on failure instead of printing a message and
  // exiting.
  if (setupterm(term, STDOUT_FILENO, &error) != OK)
    return std::string("unknown terminal type \"") + term + "\" (TERM)";
  const bool can_place = terminfo_string("cup") != nullptr;
  // The capability is already reduced to a bool, so nothing points into the description freed
  // here.
  del_curterm(cur_term);
  if (!can_place)
    return std::string("the terminal type \"") + term + "\" (TERM) cannot place the cursor";
  return std::nullopt;
}

}  // namespace vx
