// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/text.h"

namespace vx {

// The text of a number as the program prints it: a sign position (a blank or
// "-"), then the digits in fixed or exponent form. The kind decides the text:
// a double shows up to 16 significant digits with the exponent mark D, a
// single up to 7 with E, an integer all of its digits. The digits come from
// the exact binary value, rounded half up.
Text format_number(double value);
Text format_number(float value);
Text format_number(std::int16_t value);

// Prints the number's text followed by one blank, exactly as `print_text`
// prints a text: an item that does not fit into the rest of the row, its
// blank counted, starts on the next row.
void print_number(Console& console, double value, LineEnd end);
void print_number(Console& console, float value, LineEnd end);
void print_number(Console& console, std::int16_t value, LineEnd end);

// A number is printed as the kind it was stored in: a wide intermediate or a
// plain int has to be stored first (`to_double`, `to_single`, `to_integer`).
// Any other type matches these exactly and is refused, where it would
// otherwise be converted to one of the three kinds.
template <class T>
Text format_number(T) = delete;
template <class T>
void print_number(Console&, T, LineEnd) = delete;

// The longest texts: sign, 16 digits, point, mark, exponent sign, 3 digits.
// The integer's sizes the formatter's buffer; the other two are the bounds
// the tests hold every formatted text to.
inline constexpr std::size_t longest_double_text = 23;
inline constexpr std::size_t longest_single_text = 13;
inline constexpr std::size_t longest_integer_text = 6;

}  // namespace vx
