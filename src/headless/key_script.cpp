#include "headless/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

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

// Key names are short: a '<' that finds no '>' within this many bytes has
// none, and a script cannot make the reader hold more.
constexpr std::size_t longest_name = 64;

// A stream over text that is already in memory, without copying it.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }
};

std::size_t utf8_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of the well-formed UTF-8 sequence at the start of `bytes`
// and its length; none where the bytes are no such sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_one(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  if (lead < 0xC2 || lead > 0xF4) return std::nullopt;
  const std::size_t length = utf8_length(lead);
  if (bytes.size() < length) return std::nullopt;
  char32_t ch = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (b & 0x3F);
  }
  static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < shortest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return std::pair{ch, length};
}

}  // namespace

std::string escaped(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    if (b == '\\') {
      out += "\\\\";
      ++pos;
      continue;
    }
    const auto decoded = decode_one(bytes.substr(pos));
    // C0 and C1 controls and DEL start the terminal's own sequences.
    if (decoded && (decoded->first >= 0xA0 || (decoded->first >= 0x20 && decoded->first < 0x7F))) {
      out += bytes.substr(pos, decoded->second);
      pos += decoded->second;
      continue;
    }
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
    ++pos;
  }
  return out;
}

std::optional<ScriptStep> KeyScriptReader::next() {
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
  step.typed_ahead = ahead_;
  pending_.push_back(step);
}

void KeyScriptReader::add_character(std::string_view utf8) {
  const auto text = try_cp437(utf8);
  if (!text) fail("a character without a code page 437 code: " + escaped(utf8));
  for (char c : *text) {
    if (c == 0) fail("the character of code 0 cannot be typed");
    add_press(KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(c))));
  }
}

void KeyScriptReader::read_character(int lead) {
  // One UTF-8 character: its lead byte and the continuation bytes that follow.
  std::string utf8(1, static_cast<char>(lead));
  const std::size_t length = utf8_length(static_cast<unsigned char>(lead));
  while (utf8.size() < length) {
    const int c = bytes_.sgetc();
    if (c == std::streambuf::traits_type::eof() || (c & 0xC0) != 0x80) break;
    utf8.push_back(static_cast<char>(bytes_.sbumpc()));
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
    if (name.size() == longest_name) {
      line_ = line;
      fail("a '<' without its '>' within " + std::to_string(longest_name) + " characters: <" +
           escaped(name) + "...");
    }
    if (c == '\n') ++line_;
    name.push_back(static_cast<char>(c));
  }
  const long after = line_;
  line_ = line;  // an error names the line where the name starts
  add_name(name);
  line_ = after;
}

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
    if (!entry) fail("unknown key <" + escaped(token) + ">");
    add_press(KeyPress::of(*entry));
  }
}

std::vector<ScriptStep> parse_key_script(std::string_view script) {
  TextBuffer bytes(script);
  KeyScriptReader reader(bytes);
  std::vector<ScriptStep> steps;
  while (auto step = reader.next()) steps.push_back(*step);
  return steps;
}

}  // namespace vx
