// SPDX-License-Identifier: MIT
#include "terminal/keyboard_protocol.h"

#include <utility>

#include "console/cp437.h"

namespace vx {

namespace {

using csi::alt;
using csi::character_key;
using csi::ctrl;
using csi::named_key;
using csi::shift;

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
  left_ctrl,
  left_alt,
  left_super,
  left_hyper,
  left_meta,
  right_shift,
  right_ctrl,
  right_alt,
  right_super,
  right_hyper,
  right_meta,
  last_modifier = 57454,  // the third and fifth level shifts
  private_first = 0xE000,
  private_last = 0xF8FF,
};
}  // namespace key_number

Keystroke ordinary(int code) {
  return Keystroke::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)));
}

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
      return Keystroke::nothing_typed();
  }
}

Keystroke typed_character(int c) {
  if (auto code = cp437_input_code_of(static_cast<char32_t>(c))) return ordinary(*code);
  return Keystroke::refused_character();
}

// The modifier bit a modifier key itself sets, as the report's parameter
// encodes it once read.
int own_modifier(int key) {
  using namespace key_number;
  switch (key) {
    case left_shift:
    case right_shift:
      return shift;
    case left_ctrl:
    case right_ctrl:
      return ctrl;
    case left_alt:
    case right_alt:
    case left_meta:
    case right_meta:
    case left_super:
    case right_super:
      return alt;
    default:
      return 0;
  }
}

}  // namespace

// Shift, Ctrl, Alt and the other modifiers enter nothing when they go down:
// they may begin a chord. So does one going down while another kind is held:
// Ctrl+Shift is how the terminal's own keys begin (Ctrl+Shift+C to copy), and
// the terminal keeps their last key to itself. A code being typed with Alt and
// the keypad stays as it is until Alt is let go.
std::vector<Keystroke> KeyReports::modifier(int key, int event, int mods) {
  using namespace key_number;
  if (event == csi::press_event) {
    alone_.modifier_down();
    if ((mods & ~own_modifier(key)) != 0) alone_.other_key_down();
  }
  if (event != csi::release_event) return {};
  const bool alone = alone_.modifier_up();
  const bool alt_key = key == left_alt || key == right_alt || key == left_meta || key == right_meta;
  if (alt_key && keypad_code_) {
    const int code = *std::exchange(keypad_code_, std::nullopt);
    if (code != 0) return {ordinary(code)};
  }
  if (alone) return {Keystroke::nothing_typed()};
  return {};
}

bool KeyReports::pressed(const csi::Parameters& p) {
  if (csi::event_of(p) == csi::release_event) return false;
  other_key();
  return true;
}

std::vector<Keystroke> KeyReports::numbered(const csi::Parameters& p, int mods) {
  using namespace key_number;
  const int key = p.at(0, 0, 0);
  const int shifted = p.at(0, 1, 0);
  const int base = p.at(0, 2, 0);
  const int event = csi::event_of(p);
  if (key >= left_shift && key <= last_modifier) return modifier(key, event, mods);
  if (event != csi::repeat_event && event != csi::press_event) return {};
  alone_.other_key_down();
  // The locks pressed alone: presses that enter nothing, which leave a code
  // being typed with Alt as it is.
  if (key == caps_lock || key == scroll_lock || key == num_lock)
    return {Keystroke::nothing_typed()};

  const bool a = (mods & alt) != 0;
  const bool k = (mods & ctrl) != 0;
  if (auto digit = keypad_digit(key); digit && a && !k) {
    keypad_code_ = (keypad_code_.value_or(0) * 10 + *digit) % 256;
    return {Keystroke::nothing_typed()};
  }
  keypad_code_.reset();

  switch (key) {
    case 0:
      return {};
    case menu:
      return {Keystroke::nothing_typed()};
    case print_screen:
      return {named_key(PcKey::print_screen, mods)};
    case pause:  // Ctrl+Pause is the PC's Ctrl+Break
      return {named_key(PcKey::pause, mods)};
    case 27:
    case 13:
    case 9:
    case 8:
    case csi::backspace_key:
      return {character_key(static_cast<char32_t>(key), mods)};
    default:
      break;
  }
  const bool with_text = p.at(2, 0, 0) > 0;
  if (key >= kp_0 && key <= kp_begin) {
    if (!with_text || a || k) return {keypad_key(key, mods)};
  } else if (key >= private_first && key <= private_last && !with_text) {
    return {Keystroke::nothing_typed()};  // media keys, F13 and up: keys the PC lacks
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

KeyboardQuestion::Answer KeyboardQuestion::answer(const std::vector<TerminalReply>& replies,
                                                  Micros now) {
  for (const TerminalReply& reply : replies) {
    if (answer_ != Answer::pending) break;
    // The flags come before the attributes: a terminal that answers the
    // attributes alone has not understood the question.
    if (reply.kind == TerminalReply::Kind::keyboard_flags) answer_ = Answer::whole_keyboard;
    if (reply.kind == TerminalReply::Kind::device_attributes) answer_ = Answer::legacy;
  }
  if (answer_ == Answer::pending && now >= deadline_) answer_ = Answer::legacy;
  return answer_;
}

}  // namespace vx
