#include "terminal/input_decoder.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "console/utf8.h"

namespace vx {

namespace {

constexpr char esc = '\x1b';

// Modifier bits, as terminals encode them in a parameter (the parameter is
// one more than the bits; a meta key counts as Alt).
constexpr int shift = 1;
constexpr int alt = 2;
constexpr int ctrl = 4;

int modifiers_of(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return (bits & 7) | ((bits & (8 | 32)) ? alt : 0);
}

Modifiers held(int mods) {
  return {(mods & shift) != 0, (mods & ctrl) != 0, (mods & alt) != 0};
}

Keystroke ordinary(int code) {
  return Keystroke::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)));
}
Keystroke nothing_typed() {
  return Keystroke::nothing_typed();
}
Keystroke refused() {
  return Keystroke::refused_character();
}

Keystroke named_key(PcKey key, int mods) {
  return pc_key(key, held(mods));
}

Keystroke function_key(int n, int mods) {
  return pc_function_key(n, held(mods));
}

constexpr char32_t backspace_key = 0x7F;

// A character key with modifiers; the control codes stand for the keys that
// type them.
Keystroke character_key(char32_t c, int mods) {
  switch (c) {
    case 27:
      return named_key(PcKey::escape, mods);
    case 13:
      return named_key(PcKey::enter, mods);
    case 9:
      return named_key(PcKey::tab, mods);
    case 8:
    case backspace_key:
      return named_key(PcKey::backspace, mods);
    default:
      return pc_character(c, held(mods));
  }
}

// A control byte as a key: Ctrl with the letter or sign it comes from.
Keystroke control_byte_key(unsigned char b, int mods) {
  switch (b) {
    case 0:
      return character_key('2', mods | ctrl);
    case 8:
    case 9:
    case 13:
    case 27:
      return character_key(b, mods);
    case 28:
      return character_key('\\', mods | ctrl);
    case 29:
      return character_key(']', mods | ctrl);
    case 30:
      return character_key('^', mods | ctrl);
    case 31:
      return character_key('_', mods | ctrl);
    case 0x7F:
      return character_key(backspace_key, mods);
    default:
      return character_key(static_cast<char32_t>('a' + b - 1), mods | ctrl);
  }
}

enum class Status : std::uint8_t { complete, incomplete };

struct Step {
  Status status = Status::complete;
  std::size_t length = 0;
  std::vector<Keystroke> keys;  // none: the bytes are dropped
  std::optional<TerminalReply> reply;
};

Step incomplete() {
  return {Status::incomplete, 0, {}, std::nullopt};
}
Step dropped(std::size_t length) {
  return {Status::complete, length, {}, std::nullopt};
}
Step done(std::size_t length, Keystroke key) {
  return {Status::complete, length, {key}, std::nullopt};
}
Step done(std::size_t length, std::vector<Keystroke> keys) {
  return {Status::complete, length, std::move(keys), std::nullopt};
}
Step replied(std::size_t length, TerminalReply reply) {
  return {Status::complete, length, {}, reply};
}

// One character at `at`: ASCII or a UTF-8 sequence.
Step character_at(std::string_view s, std::size_t at, bool forced, int mods) {
  const auto b = static_cast<unsigned char>(s[at]);
  if (b < 0x20 || b == 0x7F) return done(1, control_byte_key(b, mods));
  const Utf8Char c = decode_utf8(s.substr(at));
  switch (c.status) {
    case Utf8Char::Status::incomplete:
      return forced ? done(s.size() - at, refused()) : incomplete();
    case Utf8Char::Status::invalid:
      return done(c.length, refused());
    case Utf8Char::Status::complete:
      break;
  }
  return done(c.length,
              (mods & alt) != 0 && c.length > 1 ? nothing_typed() : character_key(c.ch, mods));
}

// The parameters of a control sequence: fields split by ';', each of values
// split by ':' (a key report carries its alternate keys, its event and its
// text that way).
struct Parameters {
  static constexpr std::size_t max_fields = 4;
  static constexpr std::size_t max_values = 16;
  int values[max_fields][max_values] = {};  // 0: absent
  std::size_t counts[max_fields] = {};
  std::size_t count = 0;

  int at(std::size_t field, std::size_t value, int absent) const {
    if (field >= count || value >= counts[field]) return absent;
    const int v = values[field][value];
    return v > 0 ? v : absent;
  }
  int at(std::size_t field, int absent) const { return at(field, 0, absent); }
};

Parameters parameters_of(std::string_view digits) {
  Parameters p;
  if (digits.empty()) return p;
  p.count = 1;
  p.counts[0] = 1;
  for (char ch : digits) {
    if (ch == ';') {
      if (p.count == Parameters::max_fields) break;
      p.counts[p.count++] = 1;
      continue;
    }
    std::size_t& n = p.counts[p.count - 1];
    if (ch == ':') {
      if (n == Parameters::max_values) break;
      ++n;
      continue;
    }
    if (ch < '0' || ch > '9') continue;
    int& v = p.values[p.count - 1][n - 1];
    if (v < 10'000'000) v = v * 10 + (ch - '0');
  }
  return p;
}

// ESC [ n ~: the editing keys are 1 to 8, the function keys 11 to 34 with
// gaps; F13 to F20 of older terminals (25 to 34) are Shift+F3 to F10.
std::optional<Keystroke> tilde_key(int n, int mods) {
  static constexpr PcKey editing[] = {PcKey::home,    PcKey::ins,       PcKey::del,  PcKey::end,
                                      PcKey::page_up, PcKey::page_down, PcKey::home, PcKey::end};
  static constexpr int function_keys[] = {1,  2,  3, 4, 5, 0, 6, 7, 8, 9, 10, 0,
                                          11, 12, 3, 4, 0, 5, 6, 0, 7, 8, 9,  10};
  if (n >= 1 && n <= 8) return named_key(editing[n - 1], mods);
  if (n < 11 || n > 34 || function_keys[n - 11] == 0) return std::nullopt;
  return function_key(function_keys[n - 11], n >= 25 ? mods | shift : mods);
}

// The cursor keys and F1 to F4 by the final letter of their sequence.
std::optional<Keystroke> letter_final_key(char f, int mods) {
  static constexpr std::string_view finals = "ABCDHFE";
  static constexpr PcKey keys[] = {PcKey::up,   PcKey::down, PcKey::right,        PcKey::left,
                                   PcKey::home, PcKey::end,  PcKey::keypad_centre};
  if (const auto at = finals.find(f); at != std::string_view::npos)
    return named_key(keys[at], mods);
  if (f >= 'P' && f <= 'S') return function_key(f - 'P' + 1, mods);
  return std::nullopt;
}

// --- Keys reported by their number -----------------------------------------
//
// A terminal asked to report every key as an escape code sends
// ESC [ key:shifted:base ; modifiers:event ; text u, the key being its
// character without Shift (or a number of the private-use area for the keys
// that have none), the text the characters it types. The cursor, editing and
// function keys keep their usual forms, with the event behind the modifiers.

namespace key_number {
// The protocol numbers these keys one after the other.
enum : int {
  caps_lock = 57358,
  scroll_lock,
  num_lock,
  print_screen,
  pause,
  menu,
  kp_0 = 57399,  // to kp_9, 57408
  kp_decimal = kp_0 + 10,
  kp_divide,
  kp_multiply,
  kp_subtract,
  kp_add,
  kp_enter,
  kp_equal,
  kp_separator,
  kp_left,             // then right, up, down, page up, page down,
  kp_begin = 57427,    // home, end, insert, delete and begin
  left_shift = 57441,  // the modifier keys, left and right, up to
  left_alt = 57443,
  left_meta = 57446,
  right_alt = 57449,
  right_meta = 57452,
  last_modifier = 57454,  // the third and fifth level shifts
  private_first = 0xE000,
  private_last = 0xF8FF,
};
}  // namespace key_number

constexpr int repeat_event = 2;
constexpr int release_event = 3;

// The digit a keypad key stands for when Alt types a code with it: its digit
// with Num Lock on and off alike, as the PC takes it.
std::optional<int> keypad_digit(int key) {
  using namespace key_number;
  if (key >= kp_0 && key <= kp_0 + 9) return key - kp_0;
  //                        left right up down pgup pgdn home end ins del begin
  static constexpr int digits[] = {4, 6, 8, 2, 9, 3, 7, 1, 0, -1, 5};
  if (key >= kp_left && key <= kp_begin && digits[key - kp_left] >= 0) return digits[key - kp_left];
  return std::nullopt;
}

// The keypad, Num Lock on (digits and the decimal point) or off (cursor and
// editing keys).
Keystroke keypad_key(int key, int mods) {
  using namespace key_number;
  if (key >= kp_0 && key <= kp_0 + 9)
    return character_key(static_cast<char32_t>('0' + key - kp_0), mods);
  if (key >= kp_left && key <= kp_begin) {
    static constexpr PcKey named[] = {
        PcKey::left, PcKey::right, PcKey::up,  PcKey::down, PcKey::page_up,      PcKey::page_down,
        PcKey::home, PcKey::end,   PcKey::ins, PcKey::del,  PcKey::keypad_centre};
    return named_key(named[key - kp_left], mods);
  }
  switch (key) {
    case kp_divide:
      return named_key(PcKey::keypad_divide, mods);
    case kp_multiply:
      return named_key(PcKey::keypad_multiply, mods);
    case kp_subtract:
      return named_key(PcKey::keypad_subtract, mods);
    case kp_add:
      return named_key(PcKey::keypad_add, mods);
    case kp_enter:
      return named_key(PcKey::keypad_enter, mods);
    case kp_decimal:
      return character_key('.', mods);
    case kp_equal:
      return character_key('=', mods);
    case kp_separator:
      return character_key(',', mods);
    default:
      return nothing_typed();
  }
}

Keystroke typed_character(int c) {
  if (auto code = cp437_input_code_of(static_cast<char32_t>(c))) return ordinary(*code);
  return refused();
}

// A key reported by its number. `keypad_code` is what Alt with the keypad's
// digits has typed so far: the code is entered when Alt is let go.
std::vector<Keystroke> numbered_key(const Parameters& p, int mods,
                                    std::optional<int>& keypad_code) {
  using namespace key_number;
  const int key = p.at(0, 0, 0);
  const int shifted = p.at(0, 1, 0);
  const int base = p.at(0, 2, 0);
  const int event = p.at(1, 1, 1);
  const bool alt_key = key == left_alt || key == right_alt || key == left_meta || key == right_meta;
  if (event == release_event) {
    if (!alt_key || !keypad_code) return {};
    const int code = *keypad_code;
    keypad_code.reset();
    if (code == 0) return {};
    return {ordinary(code)};
  }
  if (event != repeat_event && event != 1) return {};
  // Shift, Ctrl, Alt, the other modifiers and the locks pressed alone:
  // presses that enter nothing, which leave a code being typed with Alt as it
  // is.
  if (key >= left_shift && key <= last_modifier) return {nothing_typed()};
  if (key == caps_lock || key == scroll_lock || key == num_lock) return {nothing_typed()};

  const bool a = mods & alt;
  const bool k = mods & ctrl;
  if (auto digit = keypad_digit(key); digit && a && !k) {
    keypad_code = (keypad_code.value_or(0) * 10 + *digit) % 256;
    return {nothing_typed()};
  }
  keypad_code.reset();

  switch (key) {
    case 0:
      return {};
    case menu:
      return {nothing_typed()};
    case print_screen:
      return {named_key(PcKey::print_screen, mods)};
    case pause:  // Ctrl+Pause is the PC's Ctrl+Break
      return {named_key(PcKey::pause, mods)};
    case 27:
    case 13:
    case 9:
    case 8:
    case backspace_key:
      return {character_key(static_cast<char32_t>(key), mods)};
    default:
      break;
  }
  const bool with_text = p.at(2, 0, 0) > 0;
  if (key >= kp_0 && key <= kp_begin) {
    if (!with_text || a || k) return {keypad_key(key, mods)};
  } else if (key >= private_first && key <= private_last && !with_text) {
    return {nothing_typed()};  // media keys, F13 and up: keys the PC lacks
  }

  // The text is what the layout types; Ctrl and Alt go by the key instead,
  // unless they type a character of its own (the third level of European
  // layouts, reported by some terminals as Ctrl+Alt).
  const bool third_level = a && k && with_text && p.at(2, 0, 0) != key && p.at(2, 0, 0) != shifted;
  if (with_text && (!(a || k) || third_level)) {
    std::vector<Keystroke> out;
    for (std::size_t i = 0; i < p.counts[2]; ++i)
      if (const int c = p.at(2, i, 0); c > 0) out.push_back(typed_character(c));
    return out;
  }
  int c = key;
  if (!(a || k) && (mods & shift) && shifted > 0) c = shifted;
  // Ctrl and Alt with the letters of another alphabet: the key of the same
  // place on the PC's own layout.
  if ((a || k) && key >= 0x80 && base > 0) c = base;
  return {character_key(static_cast<char32_t>(c), mods)};
}

// The arrows in the order of the final letters A to D (and a to d).
constexpr PcKey arrows_by_letter[] = {PcKey::up, PcKey::down, PcKey::right, PcKey::left};

// ESC [ ...: a control sequence.
Step control_sequence(std::string_view s, bool forced, int mods, std::optional<int>& keypad_code) {
  if (s.size() == 2) return forced ? done(2, character_key('[', mods | alt)) : incomplete();
  if (s[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A to E
    if (s.size() == 3) return forced ? dropped(3) : incomplete();
    if (s[3] >= 'A' && s[3] <= 'E') return done(4, function_key(s[3] - 'A' + 1, mods));
    return dropped(4);
  }
  const bool private_marker = s[2] >= '<' && s[2] <= '?';
  std::size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t parameters_end = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F && s[i] != '$') ++i;
  if (i == s.size()) return forced ? dropped(s.size()) : incomplete();
  const char f = s[i];
  if (f != '$' && (f < 0x40 || f > 0x7E)) {
    // Broken off by another key: right after the bracket it was Alt+[.
    return i == 2 ? done(2, character_key('[', mods | alt)) : dropped(i);
  }
  const std::size_t length = i + 1;
  if (private_marker) {
    // The answers to the questions asked at the start.
    if (s[2] == '?' && parameters_end == i) {
      if (f == 'u') return replied(length, {TerminalReply::Kind::keyboard_flags});
      if (f == 'c') return replied(length, {TerminalReply::Kind::device_attributes});
    }
    return dropped(length);
  }
  if (parameters_end != i) return dropped(length);

  const Parameters p = parameters_of(s.substr(2, parameters_end - 2));
  const int m = mods | modifiers_of(p.at(1, 1));
  if (f == 'u') return done(length, numbered_key(p, m, keypad_code));
  if (p.at(1, 1, 1) == release_event) return dropped(length);
  keypad_code.reset();
  std::optional<Keystroke> key;
  switch (f) {
    case '~':
      key = p.at(0, 0) == 27 ? std::optional(character_key(static_cast<char32_t>(p.at(2, 0)),
                                                           modifiers_of(p.at(1, 1)) | mods))
                             : tilde_key(p.at(0, 0), m);
      break;
    case '$':  // rxvt's Shift, Ctrl and Ctrl+Shift with the editing and function keys
    case '^':
    case '@': {
      const int held = f == '$' ? shift : f == '^' ? ctrl : ctrl | shift;
      key = tilde_key(p.at(0, 0), mods | held);
      break;
    }
    case 'Z':
      key = named_key(PcKey::tab, mods | shift);
      break;
    case 'a':  // rxvt's Shift with the arrows
    case 'b':
    case 'c':
    case 'd':
      key = named_key(arrows_by_letter[f - 'a'], mods | shift);
      break;
    default:
      key = letter_final_key(f, m);
      break;
  }
  if (!key) return dropped(length);
  return done(length, *key);
}

// ESC O ...: the application-mode cursor keys, F1 to F4 and the keypad.
Step single_shift(std::string_view s, bool forced, int mods) {
  if (s.size() == 2) return forced ? done(2, character_key('O', mods | alt)) : incomplete();
  std::size_t i = 2;
  int modifier = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') modifier = modifier * 10 + (s[i++] - '0');
  if (i == s.size()) return forced ? dropped(s.size()) : incomplete();
  const char f = s[i];
  const int m = mods | modifiers_of(modifier);
  static constexpr std::string_view keypad_finals = "jklmnopqrstuvwxyX";
  static constexpr std::string_view keypad_chars = "*+,-./0123456789=";
  static constexpr std::string_view keypad_operators = "jkmo";
  std::optional<Keystroke> key;
  if (f == 'M') {
    key = named_key(PcKey::keypad_enter, m);
  } else if (auto op = keypad_operators.find(f); op != std::string_view::npos) {
    static constexpr PcKey operators[] = {PcKey::keypad_multiply, PcKey::keypad_add,
                                          PcKey::keypad_subtract, PcKey::keypad_divide};
    key = named_key(operators[op], m);
  } else if (auto pos = keypad_finals.find(f); pos != std::string_view::npos) {
    key = character_key(static_cast<unsigned char>(keypad_chars[pos]), m);
  } else if (f >= 'a' && f <= 'd') {  // Ctrl with the arrows on some terminals
    key = named_key(arrows_by_letter[f - 'a'], m | ctrl);
  } else {
    key = letter_final_key(f, m);
  }
  if (!key) return dropped(i + 1);
  return done(i + 1, *key);
}

// ESC followed by what an escape can begin: a sequence, or Alt with a key.
Step escape_at(std::string_view s, bool forced, const std::vector<KeySequence>& known,
               std::optional<int>& keypad_code) {
  std::size_t best = 0;
  const KeySequence* match = nullptr;
  bool longer_possible = false;
  for (const KeySequence& k : known) {
    if (s.size() >= k.bytes.size() && s.compare(0, k.bytes.size(), k.bytes) == 0) {
      if (k.bytes.size() > best) {
        best = k.bytes.size();
        match = &k;
      }
    } else if (k.bytes.size() > s.size() && k.bytes.compare(0, s.size(), s) == 0) {
      longer_possible = true;
    }
  }
  if (longer_possible && !forced) return incomplete();
  if (match) return done(best, Keystroke::of(match->entry));
  if (s.size() == 1) return forced ? done(1, ordinary(27)) : incomplete();
  switch (s[1]) {
    case '[':
      return control_sequence(s, forced, 0, keypad_code);
    case 'O':
      return single_shift(s, forced, 0);
    case esc: {
      // Alt with a key that itself begins with ESC, or Alt+Esc.
      if (s.size() == 2) return forced ? done(2, named_key(PcKey::escape, alt)) : incomplete();
      const std::string_view inner = s.substr(1);
      Step step = s[2] == '['   ? control_sequence(inner, forced, alt, keypad_code)
                  : s[2] == 'O' ? single_shift(inner, forced, alt)
                                : done(1, named_key(PcKey::escape, alt));
      if (step.status == Status::complete) ++step.length;
      return step;
    }
    default: {
      Step step = character_at(s, 1, forced, alt);
      if (step.status == Status::complete) ++step.length;
      return step;
    }
  }
}

}  // namespace

InputDecoder::InputDecoder(std::vector<KeySequence> known) : known_(std::move(known)) {
  std::erase_if(known_,
                [](const KeySequence& k) { return k.bytes.size() < 2 || k.bytes[0] != esc; });
}

void InputDecoder::decode(std::vector<Keystroke>& out, bool forced) {
  while (!held_.empty()) {
    const std::string_view s = held_;
    const Step step =
        s[0] == esc ? escape_at(s, forced, known_, keypad_code_) : character_at(s, 0, forced, 0);
    if (step.status == Status::incomplete) break;
    out.insert(out.end(), step.keys.begin(), step.keys.end());
    if (step.reply) replies_.push_back(*step.reply);
    held_.erase(0, std::max<std::size_t>(step.length, 1));
  }
}

std::vector<Keystroke> InputDecoder::feed(std::string_view bytes, Micros now) {
  std::vector<Keystroke> out;
  // Bytes held back past their deadline are settled before the new ones join
  // them: an ESC followed a second later by [A is Esc, then [ and A.
  if (!held_.empty() && now >= last_byte_ + escape_timeout) decode(out, true);
  held_.append(bytes);
  if (!bytes.empty()) last_byte_ = now;
  decode(out, false);
  return out;
}

std::vector<TerminalReply> InputDecoder::take_replies() {
  return std::exchange(replies_, {});
}

std::optional<Micros> InputDecoder::deadline() const {
  if (held_.empty()) return std::nullopt;
  return last_byte_ + escape_timeout;
}

std::vector<Keystroke> InputDecoder::expire(Micros now) {
  std::vector<Keystroke> out;
  if (!held_.empty() && now >= last_byte_ + escape_timeout) decode(out, true);
  return out;
}

}  // namespace vx
