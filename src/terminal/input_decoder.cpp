// SPDX-License-Identifier: MIT
#include "terminal/input_decoder.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"
#include "console/pc_keyboard.h"
#include "console/utf8.h"

namespace vx {

namespace {

constexpr char esc = '\x1b';

using csi::alt;
using csi::character_key;
using csi::ctrl;
using csi::modifiers_of;
using csi::named_key;
using csi::shift;

Keystroke ordinary(int code) {
  return Keystroke::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)));
}
Keystroke nothing_typed() {
  return Keystroke::nothing_typed();
}
Keystroke refused() {
  return Keystroke::refused_character();
}

Keystroke function_key(int n, int mods) {
  return pc_function_key(n, csi::held(mods));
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
      return character_key(csi::backspace_key, mods);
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
  bool reported = false;      // a key report, which tells of its own presses
  bool string_begun = false;  // the bytes that follow are a string's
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
Step reported(std::size_t length, std::vector<Keystroke> keys) {
  Step step = done(length, std::move(keys));
  step.reported = true;
  return step;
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

// The arrows in the order of the final letters A to D (and a to d).
constexpr PcKey arrows_by_letter[] = {PcKey::up, PcKey::down, PcKey::right, PcKey::left};

// The final bytes of the answers a terminal may send unasked behind ESC [ ?:
// the flags, the attributes, a mode, a status, a cursor position, graphics.
constexpr std::string_view answer_finals = "cuynRS";

// ESC [ ...: a control sequence.
Step control_sequence(std::string_view s, bool forced, int mods, KeyReports& reports) {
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
  // rxvt ends its modified keys with '$'; in an answer it is an intermediate.
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F && (s[i] != '$' || private_marker)) ++i;
  if (i == s.size()) return forced ? dropped(s.size()) : incomplete();
  const char f = s[i];
  if (f != '$' && (f < 0x40 || f > 0x7E)) {
    // Broken off by another key: right after the bracket it was Alt+[.
    return i == 2 ? done(2, character_key('[', mods | alt)) : dropped(i);
  }
  const std::size_t length = i + 1;
  if (private_marker) {
    if (s[2] != '?') return dropped(length);
    const bool with_parameters = parameters_end > 3;
    if (with_parameters && parameters_end == i) {
      if (f == 'u') return replied(length, {TerminalReply::Kind::keyboard_flags});
      if (f == 'c') return replied(length, {TerminalReply::Kind::device_attributes});
    }
    if (with_parameters && answer_finals.find(f) != std::string_view::npos) return dropped(length);
    // An answer cut short, and a key typed behind it: the key is kept.
    return dropped(i);
  }
  if (parameters_end != i) return dropped(length);
  if (parameters_end == 2 && (f == 'I' || f == 'O')) {  // the window gained or lost the focus
    reports.focus_changed();
    return dropped(length);
  }

  const csi::Parameters p = csi::parameters_of(s.substr(2, parameters_end - 2));
  const int m = mods | modifiers_of(p.at(1, 1));
  if (f == 'u') return reported(length, reports.numbered(p, m));
  if (!reports.pressed(p)) return dropped(length);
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
      const int with = f == '$' ? shift : f == '^' ? ctrl : ctrl | shift;
      key = tilde_key(p.at(0, 0), mods | with);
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
  Step step = done(length, *key);
  step.reported = true;
  return step;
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
               KeyReports& reports) {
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
      return control_sequence(s, forced, 0, reports);
    case 'O':
      return single_shift(s, forced, 0);
    case esc: {
      // Alt with a key that itself begins with ESC, or Alt+Esc.
      if (s.size() == 2) return forced ? done(2, named_key(PcKey::escape, alt)) : incomplete();
      const std::string_view inner = s.substr(1);
      Step step = s[2] == '['   ? control_sequence(inner, forced, alt, reports)
                  : s[2] == 'O' ? single_shift(inner, forced, alt)
                                : done(1, named_key(PcKey::escape, alt));
      if (step.status == Status::complete) ++step.length;
      return step;
    }
    case ']':  // OSC, DCS, APC and PM: strings, or Alt with the key
    case 'P':
    case '_':
    case '^':
      if (s.size() > 2) {
        Step step = dropped(2);
        step.string_begun = true;
        return step;
      }
      if (!forced) return incomplete();
      [[fallthrough]];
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

void InputDecoder::expect_reply(Micros now) {
  reply_due_until_ = now + reply_wait;
}

bool InputDecoder::skip_string() {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const char b = held_[i];
    // BEL ends an OSC as well as ST does; CAN and SUB cancel any string.
    if (b == '\a' || b == '\x18' || b == '\x1a') {
      held_.erase(0, i + 1);
      in_string_ = false;
      return true;
    }
    if (b == esc) {
      if (i + 1 == held_.size()) {
        held_.erase(0, i);
        return false;
      }
      // ESC \ is the string's terminator; any other ESC ends the string and
      // begins what follows it.
      held_.erase(0, held_[i + 1] == '\\' ? i + 2 : i);
      in_string_ = false;
      return true;
    }
  }
  held_.clear();
  return false;
}

namespace {

// Whether `held` can begin the answer to the question: ESC [ ? and its
// parameters.
bool may_begin_answer(std::string_view held) {
  static constexpr std::string_view start = "\x1b[?";
  if (held.size() <= start.size()) return start.starts_with(held);
  if (!held.starts_with(start)) return false;
  return held.find_first_not_of("0123456789;", start.size()) == std::string_view::npos;
}

}  // namespace

Micros InputDecoder::hold_limit() const {
  if (in_string_ || every_key_reported_) return reply_gap;
  if (reply_due_until_ && held_since_ < *reply_due_until_ && may_begin_answer(held_))
    return held_.size() == 1 ? reply_escape_gap : reply_gap;
  return escape_timeout;
}

bool InputDecoder::held_past_limit(Micros now) const {
  return (!held_.empty() || in_string_) && now >= last_byte_ + hold_limit();
}

void InputDecoder::decode(std::vector<Keystroke>& out, bool forced, Micros now) {
  for (;;) {
    if (in_string_) {
      if (skip_string()) continue;
      // Cut off: what came of it is dropped, and the bytes that come next
      // are keys again.
      if (forced) {
        held_.clear();
        in_string_ = false;
      }
      return;
    }
    if (held_.empty()) return;
    const std::string_view s = held_;
    const Step step =
        s[0] == esc ? escape_at(s, forced, known_, reports_) : character_at(s, 0, forced, 0);
    if (step.status == Status::incomplete) return;
    out.insert(out.end(), step.keys.begin(), step.keys.end());
    if (!step.keys.empty() && !step.reported) reports_.other_key();
    if (step.reply) {
      replies_.push_back(*step.reply);
      if (step.reply->kind == TerminalReply::Kind::device_attributes) reply_due_until_.reset();
    }
    if (step.string_begun) in_string_ = true;
    held_.erase(0, std::max<std::size_t>(step.length, 1));
    // What is left came with the bytes that completed the step.
    held_since_ = now;
  }
}

std::vector<Keystroke> InputDecoder::feed(std::string_view bytes, Micros now) {
  std::vector<Keystroke> out;
  // Bytes held back past their deadline are settled before the new ones join
  // them: an ESC followed a second later by [A is Esc, then [ and A.
  if (held_past_limit(now)) decode(out, true, now);
  if (held_.empty()) held_since_ = now;
  held_.append(bytes);
  if (!bytes.empty()) last_byte_ = now;
  decode(out, false, now);
  return out;
}

std::vector<TerminalReply> InputDecoder::take_replies() {
  return std::exchange(replies_, {});
}

std::optional<Micros> InputDecoder::deadline() const {
  if (held_.empty() && !in_string_) return std::nullopt;
  return last_byte_ + hold_limit();
}

std::vector<Keystroke> InputDecoder::expire(Micros now) {
  std::vector<Keystroke> out;
  if (held_past_limit(now)) decode(out, true, now);
  return out;
}

}  // namespace vx
