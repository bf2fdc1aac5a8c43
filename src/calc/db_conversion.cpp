// SPDX-License-Identifier: MIT
#include "calc/db_conversion.h"

#include <cstdlib>

#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"
#include "numbers/number_format.h"

namespace vx {

namespace {

struct RatioKind {
  TextView heading;
  TextView underline;
  // Within 20 dB the power line has no blank before "dB"; the voltage line
  // and every line beyond 20 dB have one.
  TextView table_separator;
  bool voltage;
};

constexpr RatioKind power_kind{"POWER DB AMPLIFICATION", "----------------------", "dB = ", false};
constexpr RatioKind voltage_kind{"VOLT DB AMPLIFICATION", "---------------------", " dB = ", true};
constexpr TextView beyond_separator = " dB = ";
constexpr TextView ratio_mark = " X";

// Power ratios stand in the first column, voltage ratios in the first row.
double ratio_cell(const DbRatioTable& table, const RatioKind& kind, int db) {
  return kind.voltage ? table(0, db) : table(db, 0);
}

// The value of one character of the entry as a number: a digit gives itself,
// anything else (a sign, a point, a letter, no character at all) gives 0.
float digit_at(TextView entry, std::size_t index) {
  if (index >= entry.size()) return 0;
  return to_single(Wide(parse_number(entry.substr(index, 1))));
}

void convert_db(Console& console, DecibelValues& v, const DbRatioTable& table,
                const RatioKind& kind) {
  console.print_text("", LineEnd::new_line);
  console.print_text(kind.heading, LineEnd::new_line);
  console.print_text(kind.underline, LineEnd::new_line);

  v.db_entry = trim_left(v.db_entry);
  if (!v.db_entry.empty() && v.db_entry.front() == '-') {
    v.db_entry.erase(0, 1);
    v.db_negative = 1;
  }

  float ratio = 0;
  TextView separator;
  if (v.db_value <= 20 && v.db_value >= -20) {
    // The floor comes first, so -6.5 dB looks up 7 dB and 6.5 dB looks up 6.
    const int db = std::abs(to_integer(floor(Wide(v.db_value))));
    ratio = to_single(Wide(ratio_cell(table, kind, db)));
    separator = kind.table_separator;
  } else {
    // Beyond the table the ratio is a power of ten for the tens times the
    // table ratio of the units, both digits read from the text as typed: +25
    // and 2.5E1 are 25 dB but give the digits "+2" and "2.".
    v.tens_digit = digit_at(v.db_entry, 0);
    v.decade_factor = kind.voltage ? to_single(pow(Wide(10), Wide(v.tens_digit) / Wide(2)))
                                   : to_single(pow(Wide(10), Wide(v.tens_digit)));
    v.units_digit = digit_at(v.db_entry, 1);
    const int units = static_cast<int>(v.units_digit);
    ratio = to_single(Wide(v.decade_factor) * ratio_cell(table, kind, units));
    separator = beyond_separator;
  }
  // The table and the digits give the ratio of the magnitude; a loss of so
  // many decibels is the reciprocal of the gain (-20 dB is a tenth).
  if (v.db_negative == 1) ratio = to_single(Wide(1) / Wide(ratio));

  print_number(console, v.db_value, LineEnd::stay);
  console.print_text(separator, LineEnd::stay);
  print_number(console, ratio, LineEnd::stay);
  console.print_text(ratio_mark, LineEnd::new_line);
  console.wait_for_key();
}

}  // namespace

void convert_power_db(Console& console, DecibelValues& values, const DbRatioTable& table) {
  convert_db(console, values, table, power_kind);
}

void convert_volt_db(Console& console, DecibelValues& values, const DbRatioTable& table) {
  convert_db(console, values, table, voltage_kind);
}

}  // namespace vx
