#include "browser/browser_keys.h"

#include <array>
#include <optional>

#include "console/cp437.h"

namespace vx {

namespace {

using Meaning = BrowserKeyMeaning;

Meaning ordinary(int code) {
  return {Meaning::Kind::press, KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)))};
}
Meaning extended(int scan_code) {
  return {Meaning::Kind::press,
          KeyPress::of(KeyEntry::extended(static_cast<std::uint8_t>(scan_code)))};
}
Meaning nothing_typed() {
  return {Meaning::Kind::press, KeyPress::modifier_alone()};
}
Meaning break_key() {
  return {Meaning::Kind::press, KeyPress::of(KeyEntry::break_entry())};
}
constexpr Meaning ignored{};

// The one character of `key`, when it is a single UTF-8 character.
std::optional<char32_t> single_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(key[0]);
  std::size_t length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
  if (length == 0 || key.size() != length) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

// The cursor and editing keys: alone (and with Shift, which the PC reports
// the same way), with Ctrl, with Alt.
struct NamedKey {
  std::string_view name;
  int plain, with_ctrl, with_alt;
};
constexpr std::array<NamedKey, 10> named_keys = {{
    {"ArrowUp", scan::up, scan::ctrl_up, scan::alt_up},
    {"ArrowDown", scan::down, scan::ctrl_down, scan::alt_down},
    {"ArrowLeft", scan::left, scan::ctrl_left, scan::alt_left},
    {"ArrowRight", scan::right, scan::ctrl_right, scan::alt_right},
    {"Home", scan::home, scan::ctrl_home, scan::alt_home},
    {"End", scan::end, scan::ctrl_end, scan::alt_end},
    {"PageUp", scan::page_up, scan::ctrl_page_up, scan::alt_page_up},
    {"PageDown", scan::page_down, scan::ctrl_page_down, scan::alt_page_down},
    {"Insert", scan::ins, scan::ctrl_ins, scan::alt_ins},
    {"Delete", scan::del, scan::ctrl_del, scan::alt_del},
}};

// F1 to F12; Alt wins over Ctrl, Ctrl over Shift, as on the PC.
std::optional<Meaning> function_key(std::string_view key, bool shift, bool ctrl, bool alt) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12 || (key.size() == 3 && key[1] == '0')) return std::nullopt;
  return extended(scan::function_key(n, shift, ctrl, alt));
}

// The scan codes of the punctuation keys, by their place on the keyboard:
// Alt with one of them reports its scan code, which the key table does not
// list.
struct PlacedKey {
  std::string_view code;
  int scan_code;
};
constexpr std::array<PlacedKey, 9> punctuation_keys = {{
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"Backslash", 43},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
}};

// The keypad's operator keys: with Alt and with Ctrl they report scan codes
// of their own, none of them in the key table.
struct KeypadOperator {
  std::string_view code;
  int with_alt, with_ctrl;
};
constexpr std::array<KeypadOperator, 5> keypad_operators = {{
    {"NumpadDivide", 164, 149},
    {"NumpadMultiply", 55, 150},
    {"NumpadSubtract", 74, 142},
    {"NumpadAdd", 78, 144},
    {"NumpadEnter", 166, 0},
}};

Meaning with_ctrl_or_alt(const BrowserKey& event, char32_t key_char, bool ctrl, bool alt) {
  const std::string_view code = event.code;
  for (const KeypadOperator& k : keypad_operators) {
    if (code != k.code) continue;
    if (alt) return extended(k.with_alt);
    return k.with_ctrl ? extended(k.with_ctrl) : ordinary(10);
  }
  // A letter by what the layout puts on the key, else by the key's place
  // (Alt may make the key type something else).
  char letter = 0;
  if (key_char >= 'a' && key_char <= 'z') letter = static_cast<char>(key_char);
  if (key_char >= 'A' && key_char <= 'Z') letter = static_cast<char>(key_char | 0x20);
  if (!letter && code.size() == 4 && code.substr(0, 3) == "Key")
    letter = static_cast<char>(code[3] | 0x20);
  if (letter >= 'a' && letter <= 'z') {
    const char lower = letter;
    if (alt && ctrl) return lower == 'c' ? break_key() : nothing_typed();
    if (alt) return extended(*scan::alt_letter(lower));
    return ordinary(lower & 0x1F);
  }
  char digit = 0;
  if (key_char >= '0' && key_char <= '9') digit = static_cast<char>(key_char);
  if (!digit && code.size() == 6 && code.substr(0, 5) == "Digit") digit = code[5];
  if (digit) {
    if (alt) return extended(*scan::alt_digit(digit));
    if (ctrl && !alt)
      return digit == '2' ? extended(scan::ctrl_2) : digit == '6' ? ordinary(30) : nothing_typed();
  }
  if (alt) {
    if (code == "Minus") return extended(scan::alt_minus);
    if (code == "Equal") return extended(scan::alt_equals);
    for (const PlacedKey& k : punctuation_keys)
      if (code == k.code) return extended(k.scan_code);
    return nothing_typed();
  }
  if (code == "BracketLeft") return ordinary(27);
  if (code == "Backslash" || code == "IntlBackslash") return ordinary(28);
  if (code == "BracketRight") return ordinary(29);
  if (code == "Minus") return ordinary(31);
  return nothing_typed();
}

}  // namespace

BrowserKeyMeaning browser_key_meaning(const BrowserKey& event) {
  const std::string_view key = event.key;
  // The third-level key types the layout's character: it is not Ctrl+Alt.
  const bool alt_graph = (event.modifiers & browser_alt_graph) != 0;
  const bool shift = (event.modifiers & browser_shift) != 0;
  const bool ctrl = !alt_graph && (event.modifiers & browser_ctrl) != 0;
  const bool alt = !alt_graph && (event.modifiers & browser_alt) != 0;

  if (key == "Shift" || key == "Control" || key == "Alt" || key == "AltGraph")
    return nothing_typed();
  if (key == "Pause" || key == "Cancel") return ctrl ? break_key() : ignored;

  for (const NamedKey& k : named_keys) {
    if (key != k.name) continue;
    return extended(alt ? k.with_alt : ctrl ? k.with_ctrl : k.plain);
  }
  if (auto f = function_key(key, shift, ctrl, alt)) return *f;
  if (key == "Enter") return alt ? extended(scan::alt_enter) : ctrl ? ordinary(10) : ordinary(13);
  if (key == "Escape") return alt ? extended(scan::alt_escape) : ordinary(27);
  if (key == "Tab") {
    return shift  ? extended(scan::shift_tab)
           : alt  ? extended(165)
           : ctrl ? extended(scan::ctrl_tab)
                  : ordinary(9);
  }
  if (key == "Backspace")
    return alt ? extended(scan::alt_backspace) : ctrl ? ordinary(127) : ordinary(8);
  if (key == "PrintScreen") return ctrl ? extended(scan::ctrl_print_screen) : ignored;
  // The keypad's centre key without Num Lock types nothing on the PC.
  if (key == "Clear") return nothing_typed();

  const std::optional<char32_t> c = single_character(key);
  if (!c) return ignored;  // the lock keys, the system keys, media keys
  if (*c == ' ') return ordinary(' ');
  if (ctrl || alt) return with_ctrl_or_alt(event, *c, ctrl, alt);
  if (auto code = cp437_input_code_of(*c)) return ordinary(*code);
  return {Meaning::Kind::refused, KeyPress::modifier_alone()};
}

}  // namespace vx
