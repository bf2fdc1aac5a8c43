// SPDX-License-Identifier: MIT
#include "headless/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "console/utf8.h"

namespace vx {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // `tolower` is undefined for negative values, which a plain `char` above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The keys a script names, with the PC keys they stand for.
struct NamedKey {
  std::string_view name;
  PcKey key;
};
// Names must be lower case, as they are compared with a lower-cased token. The size must match the
// entries: spare slots would have an empty name, which `<>` would then match.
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

// The number must fill all the rest of the name; no digits, trailing characters or a value too
// large for an int give none. A minus sign is accepted, so callers check the range themselves.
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
  // A bare "f" has no number and goes on to be the letter F's key; "f13" is out of range and ends
  // as an unknown key.
  if (auto n = number_after(name, "f"); n && *n >= 1 && *n <= 12) key = pc_function_key(*n, m);
  for (const NamedKey& k : named_keys)
    if (name == k.name) key = pc_key(k.key, m);
  if (!key) {
    // Takes the token as written, not the lower-cased name, so that `<A>` stays a capital.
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

// Key names are short: a '<' that finds no '>' within this many bytes has
// none, and a script cannot make the reader hold more.
constexpr std::size_t longest_name = 64;

// A stream over text that is already in memory, without copying it.
class TextBuffer : public std::streambuf {
 public:
  // The text must outlive the buffer. Nothing refills the stream, so reading past the last byte
  // gives end of file.
  explicit TextBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }
};

}  // namespace

std::optional<ScriptStep> KeyScriptReader::next() {
  // Loops because line ends and names such as `<ahead>` add no step.
  while (pending_.empty()) {
    const int c = bytes_.sbumpc();
    if (c == std::streambuf::traits_type::eof()) return std::nullopt;
    if (c == '\n') {
      ++line_;
    } else if (c == '<') {
      read_name();
    } else if (c != '\r') {
      read_character(c);
    }
  }
  const ScriptStep step = pending_.front();
  pending_.pop_front();
  return step;
}

void KeyScriptReader::fail(const std::string& what) const {
  throw ScriptError("line " + std::to_string(line_) + ": " + what);
}

void KeyScriptReader::add_press(KeyPress press) {
  ScriptStep step;
  step.press = press;
  // Stamped as the press is queued, so `<ahead>` holds for each press up to `</ahead>`, across
  // lines too.
  step.typed_ahead = ahead_;
  pending_.push_back(step);
}

void KeyScriptReader::add_character(std::string_view utf8) {
  const auto text = try_cp437(utf8);
  // `fail` always throws, so `text` holds a value below.
  if (!text) fail("a character without a code page 437 code: " + escaped(utf8));
  for (char c : *text) {
    if (c == 0) fail("the character of code 0 cannot be typed");
    add_press(KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(c))));
  }
}

void KeyScriptReader::read_character(int lead) {
  // One UTF-8 character: its lead byte and the bytes that go on with it. A
  // byte that cannot is left for the next step.
  std::string utf8(1, static_cast<char>(lead));
  while (decode_utf8(utf8).status == Utf8Char::Status::incomplete) {
    const int c = bytes_.sgetc();
    if (c == std::streambuf::traits_type::eof()) break;
    utf8.push_back(static_cast<char>(c));
    const Utf8Char so_far = decode_utf8(utf8);
    if (so_far.status == Utf8Char::Status::invalid && so_far.length < utf8.size()) {
      utf8.pop_back();
      break;
    }
    bytes_.sbumpc();
  }
  add_character(utf8);
}

void KeyScriptReader::read_name() {
  const long line = line_;
  std::string name;
  for (;;) {
    const int c = bytes_.sbumpc();
    if (c == std::streambuf::traits_type::eof()) {
      line_ = line;
      fail("a '<' without its '>'");
    }
    if (c == '>') break;
    // Tested after the '>' check, so a name of exactly 64 bytes still passes.
    if (name.size() == longest_name) {
      line_ = line;
      fail("a '<' without its '>' within " + std::to_string(longest_name) + " characters: <" +
           escaped(name) + "...");
    }
    if (c == '\n') ++line_;
    name.push_back(static_cast<char>(c));
  }
  // A name may span lines; the count including them comes back once `add_name` returns.
  const long after = line_;
  line_ = line;  // an error names the line where the name starts
  add_name(name);
  line_ = after;
}

// The fixed words and the prefixed numbers are tried before the keys. `<lt>` is how a script types
// a '<', which would otherwise open a name.
void KeyScriptReader::add_name(std::string_view token) {
  const std::string name = lower(token);
  if (name == "lt") {
    add_character("<");
  } else if (name == "ahead") {
    ahead_ = true;
  } else if (name == "/ahead") {
    ahead_ = false;
  } else if (name == "shift" || name == "ctrl" || name == "alt") {
    add_press(KeyPress::modifier_alone());
  } else if (name == "break") {
    add_press(KeyPress::of(KeyEntry::break_entry()));
  } else if (name == "tick" || name.rfind("tick:", 0) == 0) {
    int n = 1;
    if (name != "tick") {
      auto v = number_after(name, "tick:");
      // Catches zero, negative and overflowing counts as well as text that is no number.
      if (!v || *v < 1) fail("bad tick count in <" + escaped(token) + ">");
      n = *v;
    }
    ScriptStep step;
    step.kind = ScriptStep::Kind::ticks;
    step.ticks = n;
    pending_.push_back(step);
  } else if (auto code = number_after(name, "code:")) {
    if (*code < 1 || *code > 255) fail("key codes run from 1 to 255");
    add_press(KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(*code))));
  } else if (auto sc = number_after(name, "scan:")) {
    if (*sc < 1 || *sc > 255) fail("scan codes run from 1 to 255");
    add_press(KeyPress::of(KeyEntry::extended(static_cast<std::uint8_t>(*sc))));
  } else {
    Modifiers m;
    std::string_view rest = token;
    // Needs a character after the dash, so `<c-->` is Ctrl with the minus key, while `<c->` has no
    // modifier and ends as an unknown key. Modifiers add up: `<c-a-del>` sets both Ctrl and Alt.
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
    if (!entry) fail("unknown key <" + escaped(token) + ">");
    add_press(KeyPress::of(*entry));
  }
}

// Reads the whole script first, so an error on the last line throws before the caller gets any
// step.
std::vector<ScriptStep> parse_key_script(std::string_view script) {
  TextBuffer bytes(script);
  KeyScriptReader reader(bytes);
  std::vector<ScriptStep> steps;
  while (auto step = reader.next()) steps.push_back(*step);
  return steps;
}

}  // namespace vx
