// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace vx {

// One entry of the key queue.
struct KeyEntry {
  enum class Kind : std::uint8_t {
    ordinary,  // `code` is the character code, 1 to 255
    extended,  // `code` is the PC keyboard scan code
    brk,       // left by Ctrl+Break; `code` is 0
  };
  Kind kind = Kind::ordinary;
  std::uint8_t code = 0;

  static constexpr KeyEntry ordinary(std::uint8_t c) { return {Kind::ordinary, c}; }
  static constexpr KeyEntry extended(std::uint8_t scan) { return {Kind::extended, scan}; }
  static constexpr KeyEntry break_entry() { return {Kind::brk, 0}; }

  friend constexpr bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

// One key press as the keyboard reports it. Shift, Ctrl and Alt pressed alone
// are presses too (they end a wait) but enter nothing into the queue.
struct KeyPress {
  std::optional<KeyEntry> entry;

  static constexpr KeyPress of(KeyEntry e) { return {e}; }
  static constexpr KeyPress modifier_alone() { return {std::nullopt}; }
};

// Scan codes of the extended keys, as the PC keyboard firmware reports them.
namespace scan {
inline constexpr std::uint8_t ctrl_2 = 3;
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t ins = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t shift_f1 = 84;  // Shift+F1 to Shift+F10: 84 to 93
inline constexpr std::uint8_t ctrl_f1 = 94;   // Ctrl+F1 to Ctrl+F10: 94 to 103
inline constexpr std::uint8_t alt_f1 = 104;   // Alt+F1 to Alt+F10: 104 to 113
inline constexpr std::uint8_t ctrl_print_screen = 114;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_page_down = 118;
inline constexpr std::uint8_t ctrl_home = 119;
inline constexpr std::uint8_t alt_1 = 120;  // Alt+1 to Alt+9, Alt+0: 120 to 129
inline constexpr std::uint8_t alt_minus = 130;
inline constexpr std::uint8_t alt_equals = 131;
inline constexpr std::uint8_t ctrl_page_up = 132;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t shift_f11 = 135;
inline constexpr std::uint8_t shift_f12 = 136;
inline constexpr std::uint8_t ctrl_f11 = 137;
inline constexpr std::uint8_t ctrl_f12 = 138;
inline constexpr std::uint8_t alt_f11 = 139;
inline constexpr std::uint8_t alt_f12 = 140;
// Sent only by enhanced keyboards and missing from the program's key table, so
// the Console skips them (see `is_listed_extended`).
inline constexpr std::uint8_t alt_escape = 1;
inline constexpr std::uint8_t alt_backspace = 14;
inline constexpr std::uint8_t alt_enter = 28;
// Alt with a punctuation key reports the key's own scan code.
inline constexpr std::uint8_t alt_left_bracket = 26;
inline constexpr std::uint8_t alt_right_bracket = 27;
inline constexpr std::uint8_t alt_semicolon = 39;
inline constexpr std::uint8_t alt_quote = 40;
inline constexpr std::uint8_t alt_backquote = 41;
inline constexpr std::uint8_t alt_backslash = 43;
inline constexpr std::uint8_t alt_comma = 51;
inline constexpr std::uint8_t alt_period = 52;
inline constexpr std::uint8_t alt_slash = 53;
// Alt with the keypad's operators: its *, - and + report their own scan codes.
inline constexpr std::uint8_t alt_keypad_multiply = 55;
inline constexpr std::uint8_t alt_keypad_subtract = 74;
inline constexpr std::uint8_t alt_keypad_add = 78;
inline constexpr std::uint8_t ctrl_up = 141;
inline constexpr std::uint8_t ctrl_keypad_subtract = 142;
inline constexpr std::uint8_t ctrl_keypad_add = 144;
inline constexpr std::uint8_t ctrl_down = 145;
inline constexpr std::uint8_t ctrl_ins = 146;
inline constexpr std::uint8_t ctrl_del = 147;
inline constexpr std::uint8_t ctrl_tab = 148;
inline constexpr std::uint8_t ctrl_keypad_divide = 149;
inline constexpr std::uint8_t ctrl_keypad_multiply = 150;
inline constexpr std::uint8_t alt_home = 151;
inline constexpr std::uint8_t alt_up = 152;
inline constexpr std::uint8_t alt_page_up = 153;
inline constexpr std::uint8_t alt_left = 155;
inline constexpr std::uint8_t alt_right = 157;
inline constexpr std::uint8_t alt_end = 159;
inline constexpr std::uint8_t alt_down = 160;
inline constexpr std::uint8_t alt_page_down = 161;
inline constexpr std::uint8_t alt_ins = 162;
inline constexpr std::uint8_t alt_del = 163;
inline constexpr std::uint8_t alt_keypad_divide = 164;
inline constexpr std::uint8_t alt_tab = 165;
inline constexpr std::uint8_t alt_keypad_enter = 166;

// The scan code of Alt with a letter (either case), if it has one.
std::optional<std::uint8_t> alt_letter(char letter);
// The scan code of Alt with a digit 0 to 9.
std::optional<std::uint8_t> alt_digit(char digit);
// The scan code of function key `n` (1 to 12) with the modifiers held: Alt
// wins over Ctrl, Ctrl over Shift, as on the PC.
std::uint8_t function_key(int n, bool shift, bool ctrl, bool alt);
}  // namespace scan

// Whether the program's keyboard table lists the extended key: unlisted keys
// (Alt with Esc, Backspace, Enter or punctuation other than - and =, Alt with
// the keypad's operator keys, and the enhanced-only combinations such as
// Ctrl+Up or Alt with an arrow) are skipped by every key read.
bool is_listed_extended(std::uint8_t scan_code);

}  // namespace vx
