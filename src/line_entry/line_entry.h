// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/fault.h"
#include "console/text.h"

namespace vx {

// Asks for a number until the entry is one of the kind (double, float or
// std::int16_t): the prompt text, "? ", the typed line; a bad entry is
// answered with "Redo from start" (after "Overflow" or "Type mismatch" where
// that is the reason) and asked again. Enter alone gives 0.
template <class T>
T prompt_number(Console& console, TextView prompt);

// The prompt text, then a typed line returned exactly as typed.
Text read_line(Console& console, TextView prompt);

// The value of the number at the start of the text, 0 when there is none;
// the rest of the text is ignored. A value beyond the double range ends the
// program with "Overflow", a misplaced type mark with "Type mismatch".
double parse_number(TextView text, SourceSite where = SourceSite::here());

// The text without its leading blanks (code 32 only).
Text trim_left(TextView text);

}  // namespace vx
