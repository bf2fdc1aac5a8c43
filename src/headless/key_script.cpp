#include "headless/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "console/cp437.h"

namespace vx {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Modifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

// The editing and cursor keys with their scan codes: plain, with Ctrl, with Alt.
struct CursorKey {
  std::string_view name;
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<CursorKey, 10> cursor_keys = {{
    {"up", scan::up, scan::ctrl_up, scan::alt_up},
    {"down", scan::down, scan::ctrl_down, scan::alt_down},
    {"left", scan::left, scan::ctrl_left, scan::alt_left},
    {"right", scan::right, scan::ctrl_right, scan::alt_right},
    {"home", scan::home, scan::ctrl_home, scan::alt_home},
    {"end", scan::end, scan::ctrl_end, scan::alt_end},
    {"pgup", scan::page_up, scan::ctrl_page_up, scan::alt_page_up},
    {"pgdn", scan::page_down, scan::ctrl_page_down, scan::alt_page_down},
    {"ins", scan::ins, scan::ctrl_ins, scan::alt_ins},
    {"del", scan::del, scan::ctrl_del, scan::alt_del},
}};

// Alt with a punctuation key: the scan code of the key itself.
std::optional<std::uint8_t> alt_punctuation(char c) {
  switch (c) {
    case '-':
      return scan::alt_minus;
    case '=':
      return scan::alt_equals;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
  }
  return std::nullopt;
}

std::optional<int> number_after(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  int value = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (ec != std::errc{} || end != name.data() + name.size()) return std::nullopt;
  return value;
}

std::optional<KeyEntry> function_key(std::string_view name, Modifiers m) {
  auto n = number_after(name, "f");
  if (!n || *n < 1 || *n > 12) return std::nullopt;
  return KeyEntry::extended(scan::function_key(*n, m.shift, m.ctrl, m.alt));
}

std::optional<KeyEntry> named_key(std::string_view raw, Modifiers m) {
  const std::string name = lower(raw);
  if (auto f = function_key(name, m)) return f;
  for (const CursorKey& k : cursor_keys)
    if (name == k.name) return KeyEntry::extended(m.alt ? k.alt : m.ctrl ? k.ctrl : k.plain);
  if (name == "enter")
    return m.alt ? KeyEntry::extended(scan::alt_enter) : KeyEntry::ordinary(m.ctrl ? 10 : 13);
  if (name == "esc") return m.alt ? KeyEntry::extended(scan::alt_escape) : KeyEntry::ordinary(27);
  if (name == "tab") {
    if (m.alt) return KeyEntry::extended(165);
    if (m.ctrl) return KeyEntry::extended(scan::ctrl_tab);
    if (m.shift) return KeyEntry::extended(scan::shift_tab);
    return KeyEntry::ordinary(9);
  }
  if (name == "bs" || name == "backspace") {
    if (m.alt) return KeyEntry::extended(scan::alt_backspace);
    return KeyEntry::ordinary(m.ctrl ? 127 : 8);
  }
  if (name == "space") return KeyEntry::ordinary(32);
  return std::nullopt;
}

std::optional<KeyEntry> character_key(std::uint8_t code, Modifiers m) {
  const char c = static_cast<char>(code);
  if (m.alt) {
    if (auto s = scan::alt_letter(c)) return KeyEntry::extended(*s);
    if (auto s = scan::alt_digit(c)) return KeyEntry::extended(*s);
    if (auto s = alt_punctuation(c)) return KeyEntry::extended(*s);
    return std::nullopt;
  }
  if (m.ctrl) {
    if (c >= 'a' && c <= 'z') return KeyEntry::ordinary(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return KeyEntry::ordinary(static_cast<std::uint8_t>(c - 'A' + 1));
    switch (c) {
      case '[':
        return KeyEntry::ordinary(27);
      case '\\':
        return KeyEntry::ordinary(28);
      case ']':
        return KeyEntry::ordinary(29);
      case '^':
      case '6':
        return KeyEntry::ordinary(30);
      case '_':
      case '-':
        return KeyEntry::ordinary(31);
      case '@':
      case '2':
        return KeyEntry::extended(scan::ctrl_2);
    }
    return std::nullopt;
  }
  if (m.shift && c >= 'a' && c <= 'z') return KeyEntry::ordinary(static_cast<std::uint8_t>(c - 32));
  return KeyEntry::ordinary(code);
}

ScriptStep press_step(KeyPress press, bool ahead) {
  ScriptStep step;
  step.press = press;
  step.typed_ahead = ahead;
  return step;
}

}  // namespace

std::vector<ScriptStep> parse_key_script(std::string_view script) {
  std::vector<ScriptStep> steps;
  bool ahead = false;
  std::size_t pos = 0;
  const auto add_character = [&](std::string_view utf8) {
    const auto text = try_cp437(utf8);
    if (!text) throw ScriptError("a character without a code page 437 code: " + std::string(utf8));
    for (char c : *text) {
      if (c == 0) throw ScriptError("the character of code 0 cannot be typed");
      steps.push_back(
          press_step(KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(c))), ahead));
    }
  };
  while (pos < script.size()) {
    const char c = script[pos];
    if (c == '\n' || c == '\r') {
      ++pos;
      continue;
    }
    if (c != '<') {
      // One UTF-8 character.
      const auto b = static_cast<unsigned char>(c);
      const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      add_character(script.substr(pos, len));
      pos += len;
      continue;
    }
    const std::size_t close = script.find('>', pos + 1);
    if (close == std::string_view::npos) throw ScriptError("a '<' without its '>'");
    const std::string_view token = script.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    const std::string name = lower(token);
    if (name == "lt") {
      add_character("<");
    } else if (name == "ahead") {
      ahead = true;
    } else if (name == "/ahead") {
      ahead = false;
    } else if (name == "shift" || name == "ctrl" || name == "alt") {
      steps.push_back(press_step(KeyPress::modifier_alone(), ahead));
    } else if (name == "break") {
      steps.push_back(press_step(KeyPress::of(KeyEntry::break_entry()), ahead));
    } else if (name == "tick" || name.rfind("tick:", 0) == 0) {
      int n = 1;
      if (name != "tick") {
        auto v = number_after(name, "tick:");
        if (!v || *v < 1) throw ScriptError("bad tick count in <" + std::string(token) + ">");
        n = *v;
      }
      ScriptStep step;
      step.kind = ScriptStep::Kind::ticks;
      step.ticks = n;
      steps.push_back(step);
    } else if (auto code = number_after(name, "code:")) {
      if (*code < 1 || *code > 255) throw ScriptError("key codes run from 1 to 255");
      steps.push_back(
          press_step(KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(*code))), ahead));
    } else if (auto sc = number_after(name, "scan:")) {
      if (*sc < 1 || *sc > 255) throw ScriptError("scan codes run from 1 to 255");
      steps.push_back(
          press_step(KeyPress::of(KeyEntry::extended(static_cast<std::uint8_t>(*sc))), ahead));
    } else {
      Modifiers m;
      std::string_view rest = token;
      while (rest.size() > 2 && rest[1] == '-') {
        const char mod = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        if (mod == 'c')
          m.ctrl = true;
        else if (mod == 'a')
          m.alt = true;
        else if (mod == 's')
          m.shift = true;
        else
          break;
        rest.remove_prefix(2);
      }
      std::optional<KeyEntry> entry = named_key(rest, m);
      if (!entry) {
        const auto text = try_cp437(rest);
        if (text && text->size() == 1)
          entry = character_key(static_cast<std::uint8_t>((*text)[0]), m);
      }
      if (!entry) throw ScriptError("unknown key <" + std::string(token) + ">");
      steps.push_back(press_step(KeyPress::of(*entry), ahead));
    }
  }
  return steps;
}

}  // namespace vx
