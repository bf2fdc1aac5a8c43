// SPDX-License-Identifier: MIT
#include "console/keys.h"

#include <cstring>

namespace vx {

namespace scan {

std::optional<std::uint8_t> alt_letter(char letter) {
  // The letters' scan codes follow the rows of the keyboard.
  static constexpr char rows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  // Folding to lower case first lets the one lower-case table serve both cases.
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  // This also keeps a NUL out of the search, which would match the padding after 'p' and return
  // 26.
  if (letter < 'a' || letter > 'z') return std::nullopt;
  // The index plus 16 is the scan code, so the NULs hold the places of codes between the rows: 'a'
  // at index 14 gives 30.
  for (std::size_t i = 0; i < sizeof rows - 1; ++i)
    if (rows[i] == letter) return static_cast<std::uint8_t>(16 + i);
  return std::nullopt;
}

std::optional<std::uint8_t> alt_digit(char digit) {
  if (digit < '0' || digit > '9') return std::nullopt;
  // Zero comes after 9 on the key row, so '0' gives 129 and '1' gives 120.
  return static_cast<std::uint8_t>(digit == '0' ? alt_1 + 9 : alt_1 + (digit - '1'));
}

std::uint8_t function_key(int n, bool shift, bool ctrl, bool alt) {
  // F11 and F12 have code blocks apart from F1 to F10. `n` is not checked here: 13 without
  // modifiers would give 135, the code of Shift+F11.
  if (n <= 10) {
    const int base = alt ? alt_f1 : ctrl ? ctrl_f1 : shift ? shift_f1 : f1;
    return static_cast<std::uint8_t>(base + n - 1);
  }
  const int base = alt ? alt_f11 : ctrl ? ctrl_f11 : shift ? shift_f11 : f11;
  return static_cast<std::uint8_t>(base + n - 11);
}

}  // namespace scan

bool is_listed_extended(std::uint8_t s) {
  // The cursor keys are named singly because 74 and 78, the keypad's - and +, lie among them; the
  // last range has no gaps from 84 to 140.
  return s == scan::ctrl_2 || s == scan::shift_tab || (s >= 16 && s <= 25) ||  // Alt+Q..P
         (s >= 30 && s <= 38) ||                                               // Alt+A..L
         (s >= 44 && s <= 50) ||                                               // Alt+Z..M
         (s >= scan::f1 && s <= scan::f10) || s == scan::home || s == scan::up ||
         s == scan::page_up || s == scan::left || s == scan::right || s == scan::end ||
         s == scan::down || s == scan::page_down || s == scan::ins || s == scan::del ||
         (s >= scan::shift_f1 && s <= scan::alt_f12);
}

}  // namespace vx
