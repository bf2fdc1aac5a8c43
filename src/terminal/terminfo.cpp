// SPDX-License-Identifier: MIT
#include "terminal/terminfo.h"

#include "console/keys.h"

// Both macros must be defined before curses.h is read. The second keeps its function-like macros,
// which would rewrite ordinary C++ names, out of this file.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
// Last: its capability names are macros.
#include <term.h>

namespace vx {

const char* terminfo_string(const char* name) {
  char* s = tigetstr(name);
  // tigetstr reports failure in two ways: null for a capability the entry lacks, and the pointer
  // value -1 for a name that is not a string capability. Both become null here, so callers need
  // one test.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

std::string terminfo_text(const char* name) {
  const char* s = terminfo_string(name);
  return s ? std::string(s) : std::string();
}

namespace {
// tputs passes its callback nothing but the character, so the destination travels through this
// pointer. It is set only while terminfo_output runs, and two such calls must not overlap.
std::string* output_sink = nullptr;
int to_sink(int c) {
  output_sink->push_back(static_cast<char>(c));
  return c;
}
}  // namespace

std::string terminfo_output(const std::string& capability) {
  std::string out;
  output_sink = &out;
  // The 1 is the number of lines affected, which scales any padding given per line.
  tputs(capability.c_str(), 1, to_sink);
  output_sink = nullptr;
  return out;
}

std::vector<KeySequence> terminfo_keys() {
  struct Named {
    const char* name;
    KeyEntry entry;
  };
  // F1 to F10 have consecutive codes, so kf5 is scan::f1 + 4.
  static const Named names[] = {
      {"kcuu1", KeyEntry::extended(scan::up)},       {"kcud1", KeyEntry::extended(scan::down)},
      {"kcub1", KeyEntry::extended(scan::left)},     {"kcuf1", KeyEntry::extended(scan::right)},
      {"khome", KeyEntry::extended(scan::home)},     {"kend", KeyEntry::extended(scan::end)},
      {"kpp", KeyEntry::extended(scan::page_up)},    {"knp", KeyEntry::extended(scan::page_down)},
      {"kich1", KeyEntry::extended(scan::ins)},      {"kdch1", KeyEntry::extended(scan::del)},
      {"kcbt", KeyEntry::extended(scan::shift_tab)}, {"kent", KeyEntry::ordinary(13)},
      {"kf1", KeyEntry::extended(scan::f1)},         {"kf2", KeyEntry::extended(scan::f1 + 1)},
      {"kf3", KeyEntry::extended(scan::f1 + 2)},     {"kf4", KeyEntry::extended(scan::f1 + 3)},
      {"kf5", KeyEntry::extended(scan::f1 + 4)},     {"kf6", KeyEntry::extended(scan::f1 + 5)},
      {"kf7", KeyEntry::extended(scan::f1 + 6)},     {"kf8", KeyEntry::extended(scan::f1 + 7)},
      {"kf9", KeyEntry::extended(scan::f1 + 8)},     {"kf10", KeyEntry::extended(scan::f10)},
      {"kf11", KeyEntry::extended(scan::f11)},       {"kf12", KeyEntry::extended(scan::f12)},
  };
  std::vector<KeySequence> keys;
  for (const Named& n : names)
    if (const char* s = terminfo_string(n.name)) keys.push_back({s, n.entry});
  return keys;
}

}  // namespace vx
