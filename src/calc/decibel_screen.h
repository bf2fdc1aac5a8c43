// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "calc/db_conversion.h"
#include "calc/db_ratio_table.h"
#include "console/console.h"
#include "console/text.h"

namespace vx {

// Option Q: the reference box, the power/voltage question and the decibel
// entry, over and over, until the answer is neither P nor V. The answer is
// kept in the menu's `choice_key`; the normal colours are the menu's too.
void decibel_option(Console& console, DecibelValues& values, const DbRatioTable& table,
                    Text& choice_key, std::int16_t normal_fg, std::int16_t normal_bg);

}  // namespace vx
