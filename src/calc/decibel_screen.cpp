// SPDX-License-Identifier: MIT
#include "calc/decibel_screen.h"

#include "console/cp437.h"
#include "console/palette.h"
#include "line_entry/line_entry.h"
#include "numbers/arithmetic.h"

namespace vx {

namespace {

constexpr TextView heading_lines[] = {
    " The most important dB table (rounded)",
    " -------------------------------------",
};

// The frame and the line under the titles are double; between the value
// columns the bar is single and meets the bottom line in a ╧.
constexpr std::string_view box_lines[] = {
    "╔═════════════════╦═══════════════════╗",  //
    "║  POWER (watt)   ║  VOLTAGE (volts)  ║",  //
    "╠═════════════════╬═══════════════════╣",  //
    "║ 0 dB  = 1 x     │ 0 dB  = 1 x       ║",  //
    "║ 3 dB  = 2 x     │ 3 dB  = 1.5 x     ║",  //
    "║ 6 dB  = 4 x     │ 6 dB  = 2 x       ║",  //
    "║ 10 dB = 10 x    │ 10 dB = 3 x       ║",  //
    "║ 16 dB = 40 x    │ 20 dB = 10 x      ║",  //
    "║ 20 dB = 100 x   │ 30 dB = 30 x      ║",  //
    "╚═════════════════╧═══════════════════╝",  //
};

constexpr TextView kind_question =
    "What do you want to calculate: [P]ower dB's   [V]oltage dB's   [ESC]=Menu ?";
// Too long for the five columns behind the question: the fit rule puts it on
// the next row, at column 1.
constexpr TextView value_question = "What is the dB value? ";
constexpr TextView range_message = "Maximum values are from -99 to 99 dB.";
constexpr float highest_db = 99;
constexpr int range_message_seconds = 2;

void draw_screen(Console& console, std::int16_t normal_fg, std::int16_t normal_bg) {
  // After a conversion this drops the key that ended its wait, after the range
  // message the key that cut its wait short.
  console.poll_key();
  console.clear_screen();
  // The heading keeps the colours in effect: yellow from the menu and after a
  // conversion, bright white after the range message.
  for (TextView line : heading_lines) console.print_text(line, LineEnd::new_line);
  // Black on bright white, which as a background shows light grey.
  console.set_colour(colour::black, colour::bright_white);
  for (std::string_view line : box_lines) console.print_text(cp437(line), LineEnd::new_line);
  console.set_colour(normal_fg, normal_bg);
  console.print_text("", LineEnd::new_line);
}

}  // namespace

void decibel_option(Console& console, DecibelValues& values, const DbRatioTable& table,
                    Text& choice_key, std::int16_t normal_fg, std::int16_t normal_bg) {
  for (;;) {
    draw_screen(console, normal_fg, normal_bg);
    values.db_negative = 0;
    console.print_text(kind_question, LineEnd::stay);
    choice_key = upper_cased(console.read_char());
    if (choice_key != "P" && choice_key != "V") return;

    console.print_text(value_question, LineEnd::stay);
    values.db_entry = read_line(console, "");
    values.db_value = to_single(Wide(parse_number(values.db_entry)));

    if (values.db_value > highest_db || values.db_value < -highest_db) {
      console.beep();
      console.print_text("", LineEnd::new_line);
      console.print_text(range_message, LineEnd::new_line);
      console.wait_for_key(range_message_seconds);
      continue;
    }

    console.set_colour(colour::yellow, normal_bg);
    if (choice_key == "P" && values.db_value != 0) convert_power_db(console, values, table);
    if (choice_key == "V" && values.db_value != 0) convert_volt_db(console, values, table);
  }
}

}  // namespace vx
