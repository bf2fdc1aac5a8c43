// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "terminal/input_decoder.h"

namespace vx {

// The terminal's entry as the library has read it (after `setupterm` or
// `newterm`).

// A string capability; none where the entry lacks it or holds another kind.
const char* terminfo_string(const char* name);

// The same as text: empty where the entry lacks it.
std::string terminfo_text(const char* name);

// `capability` as the terminal is to get it, its padding given as terminfo
// output gives it (as pad characters, or nothing where the terminal needs
// none): for text written outside the library's own output.
std::string terminfo_output(const std::string& capability);

// The byte strings the terminal sends for the PC's cursor, editing and
// function keys, where its entry names them.
std::vector<KeySequence> terminfo_keys();

}  // namespace vx
