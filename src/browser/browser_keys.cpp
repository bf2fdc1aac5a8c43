// SPDX-License-Identifier: MIT
#include "browser/browser_keys.h"

#include <array>

#include "console/utf8.h"

namespace vx {

namespace {

// The one character of `key`, when it is a single UTF-8 character.
std::optional<char32_t> single_character(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const Utf8Char c = decode_utf8(key);
  if (c.status != Utf8Char::Status::complete || c.length != key.size()) return std::nullopt;
  return c.ch;
}

template <typename T>
struct Named {
  std::string_view name;
  T value;
};

// The keys the browser names by their `key`.
constexpr std::array<Named<PcKey>, 16> named_keys = {{
    {"ArrowUp", PcKey::up},
    {"ArrowDown", PcKey::down},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"Home", PcKey::home},
    {"End", PcKey::end},
    {"PageUp", PcKey::page_up},
    {"PageDown", PcKey::page_down},
    {"Insert", PcKey::ins},
    {"Delete", PcKey::del},
    {"Enter", PcKey::enter},
    {"Escape", PcKey::escape},
    {"Tab", PcKey::tab},
    {"Backspace", PcKey::backspace},
    {"PrintScreen", PcKey::print_screen},
    {"Clear", PcKey::keypad_centre},  // the keypad's 5 without Num Lock
}};

// The keypad's keys that count by their `code`, whatever they type.
constexpr std::array<Named<PcKey>, 5> keypad_keys = {{{"NumpadDivide", PcKey::keypad_divide},
                                                      {"NumpadMultiply", PcKey::keypad_multiply},
                                                      {"NumpadSubtract", PcKey::keypad_subtract},
                                                      {"NumpadAdd", PcKey::keypad_add},
                                                      {"NumpadEnter", PcKey::keypad_enter}}};

// The punctuation keys by their `code`, each named by what it types on the US
// layout without Shift.
constexpr std::array<Named<char>, 12> punctuation_keys = {{
    {"Minus", '-'},
    {"Equal", '='},
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Semicolon", ';'},
    {"Quote", '\''},
    {"Backquote", '`'},
    {"Backslash", '\\'},
    {"IntlBackslash", '\\'},
    {"Comma", ','},
    {"Period", '.'},
    {"Slash", '/'},
}};

template <typename T, std::size_t N>
std::optional<T> find(const std::array<Named<T>, N>& table, std::string_view name) {
  for (const Named<T>& k : table)
    if (k.name == name) return k.value;
  return std::nullopt;
}

// F1 to F12.
std::optional<int> function_key_number(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12 || (key.size() == 3 && key[1] == '0')) return std::nullopt;
  return n;
}

// The key that Ctrl or Alt is held with: a letter by what the layout puts on
// the key, else by the key's place (Alt may make the key type something
// else); a digit likewise; punctuation by its place.
std::optional<char32_t> held_key(const BrowserKey& event, char32_t typed) {
  const std::string_view code = event.code;
  if ((typed >= 'a' && typed <= 'z') || (typed >= 'A' && typed <= 'Z')) return typed;
  if (code.size() == 4 && code.substr(0, 3) == "Key") return static_cast<char32_t>(code[3] | 0x20);
  if (typed >= '0' && typed <= '9') return typed;
  if (code.size() == 6 && code.substr(0, 5) == "Digit") return static_cast<char32_t>(code[5]);
  if (auto key = find(punctuation_keys, code)) return static_cast<char32_t>(*key);
  return std::nullopt;
}

// The character a full-width form stands for, as its compatibility
// decomposition has it: the full-width ASCII forms, the ideographic space
// and the full-width signs that the code page holds.
char32_t narrow_form(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
  switch (c) {
    case 0x3000:
      return ' ';
    case 0xFFE0:
      return 0xA2;  // cent
    case 0xFFE1:
      return 0xA3;  // pound
    case 0xFFE2:
      return 0xAC;  // not
    case 0xFFE5:
      return 0xA5;  // yen
    default:
      return c;
  }
}

}  // namespace

bool browser_modifier_key(std::string_view key) {
  return key == "Shift" || key == "Control" || key == "Alt" || key == "AltGraph";
}

std::optional<Keystroke> browser_keystroke(const BrowserKey& event) {
  const std::string_view key = event.key;
  // The third-level key types the layout's character: it is not Ctrl+Alt.
  const bool alt_graph = (event.modifiers & browser_alt_graph) != 0;
  const Modifiers m{(event.modifiers & browser_shift) != 0,
                    !alt_graph && (event.modifiers & browser_ctrl) != 0,
                    !alt_graph && (event.modifiers & browser_alt) != 0};

  if (browser_modifier_key(key)) return Keystroke::nothing_typed();
  if (key == "Pause" || key == "Cancel") return pc_key(PcKey::pause, m);
  if (auto k = find(keypad_keys, event.code); k && (m.ctrl || m.alt || *k == PcKey::keypad_enter))
    return pc_key(*k, m);
  if (auto k = find(named_keys, key)) return pc_key(*k, m);
  if (auto n = function_key_number(key)) return pc_function_key(*n, m);

  const std::optional<char32_t> typed = single_character(key);
  if (!typed) return std::nullopt;  // the lock keys, the system keys, media keys
  const std::optional<char32_t> c = narrow_form(*typed);
  if (*c == ' ') return pc_key(PcKey::space, m);
  if (m.ctrl || m.alt) {
    if (auto held = held_key(event, *c)) return pc_character(*held, m);
    return Keystroke::nothing_typed();
  }
  // The character as typed: Shift is in it already.
  return pc_character(*c, {});
}

std::optional<Keystroke> browser_event_keystroke(BrowserEvent kind, const BrowserKey& event,
                                                 ModifierAlone& alone) {
  switch (kind) {
    case BrowserEvent::press:
      break;
    case BrowserEvent::release:
      if (alone.modifier_up()) return Keystroke::nothing_typed();
      return std::nullopt;
    case BrowserEvent::kept_by_page:
      alone.other_key_down();
      return std::nullopt;
    case BrowserEvent::focus_lost:
      alone.focus_lost();
      return std::nullopt;
  }
  if (browser_modifier_key(event.key)) {
    alone.modifier_down();
    return std::nullopt;
  }
  alone.other_key_down();
  return browser_keystroke(event);
}

}  // namespace vx
