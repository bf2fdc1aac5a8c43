// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vx {

// Why this process cannot run on its terminal (standard input or output not
// a terminal, an unknown TERM, one that cannot place the cursor), or none.
// Call after the locale has been taken from the environment. TERM is quoted
// escaped, as every text from outside the program is.
std::optional<std::string> terminal_problem();

}  // namespace vx
