// SPDX-License-Identifier: MIT
#include "console/pc_keyboard.h"

#include <optional>
#include <string_view>

#include "console/cp437.h"

namespace vx {

namespace {

Keystroke ordinary(int code) {
  return Keystroke::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)));
}
Keystroke extended(std::uint8_t scan_code) {
  return Keystroke::of(KeyEntry::extended(scan_code));
}

struct ByModifier {
  std::uint8_t plain, with_ctrl, with_alt;
};

// The cursor and editing block, in the order of `PcKey`. Shift changes
// nothing on them.
constexpr ByModifier cursor_block[] = {
    {scan::up, scan::ctrl_up, scan::alt_up},
    {scan::down, scan::ctrl_down, scan::alt_down},
    {scan::left, scan::ctrl_left, scan::alt_left},
    {scan::right, scan::ctrl_right, scan::alt_right},
    {scan::home, scan::ctrl_home, scan::alt_home},
    {scan::end, scan::ctrl_end, scan::alt_end},
    {scan::page_up, scan::ctrl_page_up, scan::alt_page_up},
    {scan::page_down, scan::ctrl_page_down, scan::alt_page_down},
    {scan::ins, scan::ctrl_ins, scan::alt_ins},
    {scan::del, scan::ctrl_del, scan::alt_del},
};

// A keypad operator types its character alone and with Shift; with Ctrl or
// Alt it reports a scan code of its own.
Keystroke keypad_operator(char c, std::uint8_t with_ctrl, std::uint8_t with_alt, Modifiers m) {
  if (m.alt) return extended(with_alt);
  if (m.ctrl) return extended(with_ctrl);
  return ordinary(c);
}

// The key of a US layout that types `c`, named by what it types without
// Shift: '!' is on the key of '1', '{' on that of '['.
std::optional<char> unshifted(char32_t c) {
  static constexpr std::string_view shifted = "!@#$%^&*()_+{}|:\"~<>?";
  static constexpr std::string_view plain = "1234567890-=[]\\;'`,./";
  if (c >= 0x80) return std::nullopt;
  const char ascii = static_cast<char>(c);
  if (const auto at = shifted.find(ascii); at != std::string_view::npos) return plain[at];
  if (plain.find(ascii) != std::string_view::npos) return ascii;
  return std::nullopt;
}

// Alt with a key of the main block that is no letter: the digits, - and =
// have scan codes of their own, the other punctuation keys report their key's.
Keystroke alt_with(char key) {
  struct Scan {
    char key;
    std::uint8_t scan_code;
  };
  static constexpr Scan scans[] = {
      {'-', scan::alt_minus},         {'=', scan::alt_equals},     {'[', scan::alt_left_bracket},
      {']', scan::alt_right_bracket}, {';', scan::alt_semicolon},  {'\'', scan::alt_quote},
      {'`', scan::alt_backquote},     {'\\', scan::alt_backslash}, {',', scan::alt_comma},
      {'.', scan::alt_period},        {'/', scan::alt_slash},
  };
  if (auto digit = scan::alt_digit(key)) return extended(*digit);
  for (const Scan& s : scans)
    if (s.key == key) return extended(s.scan_code);
  return Keystroke::nothing_typed();
}

// Ctrl with a key of the main block that is no letter: the few that have a
// control code (or, for 2, the NUL key's scan code).
Keystroke ctrl_with(char key) {
  switch (key) {
    case '2':
      return extended(scan::ctrl_2);
    case '6':
      return ordinary(30);
    case '-':
      return ordinary(31);
    case '[':
      return ordinary(27);
    case '\\':
      return ordinary(28);
    case ']':
      return ordinary(29);
    default:
      return Keystroke::nothing_typed();
  }
}

}  // namespace

Keystroke pc_key(PcKey key, Modifiers m) {
  switch (key) {
    case PcKey::up:
    case PcKey::down:
    case PcKey::left:
    case PcKey::right:
    case PcKey::home:
    case PcKey::end:
    case PcKey::page_up:
    case PcKey::page_down:
    case PcKey::ins:
    case PcKey::del: {
      const ByModifier& codes = cursor_block[static_cast<int>(key)];
      return extended(m.alt ? codes.with_alt : m.ctrl ? codes.with_ctrl : codes.plain);
    }
    case PcKey::enter:
      return m.alt ? extended(scan::alt_enter) : ordinary(m.ctrl ? 10 : 13);
    case PcKey::escape:
      return m.alt ? extended(scan::alt_escape) : ordinary(27);
    case PcKey::tab:
      return m.alt     ? extended(scan::alt_tab)
             : m.ctrl  ? extended(scan::ctrl_tab)
             : m.shift ? extended(scan::shift_tab)
                       : ordinary(9);
    case PcKey::backspace:
      return m.alt ? extended(scan::alt_backspace) : ordinary(m.ctrl ? 127 : 8);
    case PcKey::space:
      return ordinary(' ');
    case PcKey::keypad_divide:
      // An enhanced keyboard's own key: Ctrl with it gives a scan code the
      // older keyboards never sent.
      return keypad_operator('/', scan::ctrl_keypad_divide, scan::alt_keypad_divide, m);
    case PcKey::keypad_multiply:
      return keypad_operator('*', scan::ctrl_keypad_multiply, scan::alt_keypad_multiply, m);
    case PcKey::keypad_subtract:
      return keypad_operator('-', scan::ctrl_keypad_subtract, scan::alt_keypad_subtract, m);
    case PcKey::keypad_add:
      return keypad_operator('+', scan::ctrl_keypad_add, scan::alt_keypad_add, m);
    case PcKey::keypad_enter:
      return m.alt ? extended(scan::alt_keypad_enter) : ordinary(m.ctrl ? 10 : 13);
    case PcKey::keypad_centre:
      return Keystroke::nothing_typed();
    case PcKey::print_screen:
      return m.ctrl ? extended(scan::ctrl_print_screen) : Keystroke::nothing_typed();
    case PcKey::pause:
      return m.ctrl ? Keystroke::of(KeyEntry::break_entry()) : Keystroke::nothing_typed();
  }
  return Keystroke::nothing_typed();
}

Keystroke pc_function_key(int n, Modifiers m) {
  return extended(scan::function_key(n, m.shift, m.ctrl, m.alt));
}

Keystroke pc_character(char32_t c, Modifiers m) {
  if (c == ' ') return pc_key(PcKey::space, m);
  const bool lower = c >= 'a' && c <= 'z';
  if (lower || (c >= 'A' && c <= 'Z')) {
    const char letter = static_cast<char>(c | 0x20);
    if (m.alt && m.ctrl && letter == 'c') return Keystroke::of(KeyEntry::break_entry());
    if (m.alt) return extended(*scan::alt_letter(letter));
    if (m.ctrl) return ordinary(letter & 0x1F);
    return ordinary(m.shift && lower ? static_cast<int>(c) - 'a' + 'A' : static_cast<int>(c));
  }
  if (m.alt || m.ctrl) {
    const std::optional<char> key = unshifted(c);
    if (!key) return Keystroke::nothing_typed();
    return m.alt ? alt_with(*key) : ctrl_with(*key);
  }
  if (auto code = cp437_input_code_of(c)) return ordinary(*code);
  return Keystroke::refused_character();
}

}  // namespace vx
