// SPDX-License-Identifier: MIT
#pragma once

#include "calc/db_ratio_table.h"
#include "console/console.h"
#include "console/text.h"

namespace vx {

// The program-wide values of the decibel screen and its conversion.
struct DecibelValues {
  // The decibel value exactly as typed; the conversion trims it in place and
  // drops one leading minus sign.
  Text db_entry;
  // The numeric value of the entry as the screen read it, a single.
  float db_value = 0;
  // 1 while a conversion runs for an entry that began with a minus sign.
  float db_negative = 0;
  // Beyond 20 dB the ratio is built from the first two characters of the
  // entry: a power of ten for the tens, a table ratio for the units.
  float tens_digit = 0;
  float decade_factor = 0;
  float units_digit = 0;

  friend bool operator==(const DecibelValues&, const DecibelValues&) = default;
};

// Print the ratio of `db_value` under the heading "POWER DB AMPLIFICATION" or
// "VOLT DB AMPLIFICATION" and wait for a key, which stays in the queue. They
// are called with `db_value` not 0 and from -99 to 99.
void convert_power_db(Console& console, DecibelValues& values, const DbRatioTable& table);
void convert_volt_db(Console& console, DecibelValues& values, const DbRatioTable& table);

}  // namespace vx
