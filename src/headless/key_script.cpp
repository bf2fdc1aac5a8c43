#include "headless/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "console/cp437.h"
#include "console/pc_keyboard.h"

namespace vx {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The keys a script names, with the PC keys they stand for.
struct NamedKey {
  std::string_view name;
  PcKey key;
};
constexpr std::array<NamedKey, 22> named_keys = {{
    {"up", PcKey::up},
    {"down", PcKey::down},
    {"left", PcKey::left},
    {"right", PcKey::right},
    {"home", PcKey::home},
    {"end", PcKey::end},
    {"pgup", PcKey::page_up},
    {"pgdn", PcKey::page_down},
    {"ins", PcKey::ins},
    {"del", PcKey::del},
    {"enter", PcKey::enter},
    {"esc", PcKey::escape},
    {"tab", PcKey::tab},
    {"bs", PcKey::backspace},
    {"backspace", PcKey::backspace},
    {"space", PcKey::space},
    {"kp/", PcKey::keypad_divide},
    {"kp*", PcKey::keypad_multiply},
    {"kp-", PcKey::keypad_subtract},
    {"kp+", PcKey::keypad_add},
    {"kpenter", PcKey::keypad_enter},
    {"pause", PcKey::pause},
}};

std::optional<int> number_after(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  int value = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (ec != std::errc{} || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// The key a token names with its modifiers: a named key, a function key or
// the key of one character. None for what names no key, or a key that would
// enter nothing.
std::optional<KeyEntry> key_entry(std::string_view raw, Modifiers m) {
  const std::string name = lower(raw);
  std::optional<Keystroke> key;
  if (auto n = number_after(name, "f"); n && *n >= 1 && *n <= 12) key = pc_function_key(*n, m);
  for (const NamedKey& k : named_keys)
    if (name == k.name) key = pc_key(k.key, m);
  if (!key) {
    const auto text = try_cp437(raw);
    if (!text || text->size() != 1) return std::nullopt;
    const auto code = static_cast<unsigned char>((*text)[0]);
    if (code >= 0x20 && code < 0x7F) {
      key = pc_character(code, m);
    } else {
      // A glyph outside ASCII has no key on the US layout to hold Ctrl or
      // Alt with.
      if (m.ctrl || m.alt) return std::nullopt;
      key = Keystroke::of(KeyEntry::ordinary(code));
    }
  }
  return key->press.entry;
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
      const std::optional<KeyEntry> entry = key_entry(rest, m);
      if (!entry) throw ScriptError("unknown key <" + std::string(token) + ">");
      steps.push_back(press_step(KeyPress::of(*entry), ahead));
    }
  }
  return steps;
}

}  // namespace vx
