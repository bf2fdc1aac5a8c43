#include "windows/console_input.h"

#include <algorithm>

#include "console/cp437.h"

namespace vx {

namespace {

ConsoleKey ordinary(int code) {
  return {KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)))};
}
ConsoleKey extended(int scan_code) {
  return {KeyPress::of(KeyEntry::extended(static_cast<std::uint8_t>(scan_code)))};
}
ConsoleKey nothing_typed() {
  return {KeyPress::modifier_alone()};
}
ConsoleKey refused() {
  return {KeyPress::modifier_alone(), true};
}

// Make codes of the keys the translation treats by position.
namespace make {
constexpr int escape = 1;
constexpr int digit_1 = 2;
constexpr int digit_2 = 3;
constexpr int digit_6 = 7;
constexpr int digit_0 = 11;
constexpr int minus = 12;
constexpr int equals = 13;
constexpr int backspace = 14;
constexpr int tab = 15;
constexpr int enter = 28;
constexpr int c = 46;
constexpr int slash = 53;  // the keypad's slash too, as an enhanced key
constexpr int keypad_star = 55;
constexpr int space = 57;
constexpr int f1 = 59;
constexpr int f10 = 68;
constexpr int keypad_minus = 74;
constexpr int keypad_5 = 76;
constexpr int keypad_plus = 78;
constexpr int f11 = 87;
constexpr int f12 = 88;
}  // namespace make

struct Modifiers {
  bool shift, ctrl, alt;
};

ConsoleKey function_key(int n, Modifiers m) {
  return extended(scan::function_key(n, m.shift, m.ctrl, m.alt));
}

// The cursor and editing block (and the keypad without NumLock): the key
// alone and with Shift, with Ctrl, with Alt.
struct CursorCodes {
  int make, plain, with_ctrl, with_alt;
};
constexpr CursorCodes cursor_keys[] = {
    {71, scan::home, scan::ctrl_home, scan::alt_home},
    {72, scan::up, scan::ctrl_up, scan::alt_up},
    {73, scan::page_up, scan::ctrl_page_up, scan::alt_page_up},
    {75, scan::left, scan::ctrl_left, scan::alt_left},
    {77, scan::right, scan::ctrl_right, scan::alt_right},
    {79, scan::end, scan::ctrl_end, scan::alt_end},
    {80, scan::down, scan::ctrl_down, scan::alt_down},
    {81, scan::page_down, scan::ctrl_page_down, scan::alt_page_down},
    {82, scan::ins, scan::ctrl_ins, scan::alt_ins},
    {83, scan::del, scan::ctrl_del, scan::alt_del},
};

const CursorCodes* cursor_key(int make_code) {
  for (const CursorCodes& c : cursor_keys)
    if (c.make == make_code) return &c;
  return nullptr;
}

bool is_letter_position(int s) {
  return (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50);
}

bool is_punctuation_position(int s) {
  return s == 26 || s == 27 || s == 39 || s == 40 || s == 41 || s == 43 || s == 51 || s == 52 ||
         s == make::slash;
}

// Alt with a key: the PC reports the key's position, whatever it types.
ConsoleKey alt_key(int s, bool enhanced) {
  if (s == make::escape) return extended(scan::alt_escape);
  if (s == make::backspace) return extended(scan::alt_backspace);
  if (s == make::tab) return extended(165);
  if (s == make::enter) return extended(enhanced ? 166 : scan::alt_enter);
  if (s == make::slash && enhanced) return extended(164);
  if (s == make::keypad_star || s == make::keypad_minus || s == make::keypad_plus)
    return extended(s);
  if (s >= make::digit_1 && s <= make::digit_0) return extended(scan::alt_1 + s - make::digit_1);
  if (s == make::minus) return extended(scan::alt_minus);
  if (s == make::equals) return extended(scan::alt_equals);
  if (is_letter_position(s) || is_punctuation_position(s)) return extended(s);
  return nothing_typed();
}

// Ctrl with a key that has no control character of its own in the console's
// report, or a different one than the PC's.
std::optional<ConsoleKey> ctrl_key(int s, bool enhanced) {
  switch (s) {
    case make::digit_2:
      return extended(scan::ctrl_2);
    case make::digit_6:
      return ordinary(30);
    case make::minus:
      return ordinary(31);
    case make::backspace:
      return ordinary(127);
    case make::tab:
      return extended(scan::ctrl_tab);
    case make::enter:
      return ordinary(10);
    case make::keypad_star:
      return extended(150);
    case make::keypad_minus:
      return extended(142);
    case make::keypad_plus:
      return extended(144);
    case make::slash:
      if (enhanced) return extended(149);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool is_modifier(std::uint16_t vk) {
  // Shift, Ctrl and Alt, and their left and right forms.
  return vk == virtual_key::shift || vk == virtual_key::control || vk == virtual_key::menu ||
         (vk >= 0xA0 && vk <= 0xA5);
}

ConsoleKey character(char16_t ch) {
  if (ch == 0) return nothing_typed();
  if (ch < 32 || ch == 127) return ordinary(ch);
  if (auto code = cp437_input_code_of(ch)) return ordinary(*code);
  return refused();
}

ConsoleKey key_of(const ConsoleKeyRecord& r) {
  const std::uint32_t st = r.control_state;
  const bool enhanced = st & console_state::enhanced_key;
  const bool ctrl = st & (console_state::left_ctrl | console_state::right_ctrl);
  const bool alt = st & (console_state::left_alt | console_state::right_alt);
  // Ctrl and Alt together with a character are the layout's third level
  // (AltGr): the character is typed.
  const bool third_level = ctrl && alt && r.character >= 32;
  const Modifiers m{(st & console_state::shift) != 0, ctrl && !third_level, alt && !third_level};
  const int s = r.scan_code;

  if (s >= make::f1 && s <= make::f10) return function_key(s - make::f1 + 1, m);
  if (s == make::f11 || s == make::f12) return function_key(s - make::f11 + 11, m);
  if (const CursorCodes* c = cursor_key(s)) {
    // On the keypad with NumLock the keys type their digits; with Alt they
    // type a character code, which the console hands over when Alt is let go.
    if (!enhanced && m.alt) return nothing_typed();
    if (enhanced || r.character == 0)
      return extended(m.alt ? c->with_alt : m.ctrl ? c->with_ctrl : c->plain);
  }
  if (s == make::keypad_5 && !enhanced && (m.alt || r.character == 0)) return nothing_typed();
  // As in a terminal: Ctrl+Alt+C stands for Ctrl+Break, which many
  // keyboards lack.
  if (m.alt && m.ctrl && s == make::c) return {KeyPress::of(KeyEntry::break_entry())};
  if (m.alt) return alt_key(s, enhanced);
  switch (s) {
    case make::escape:
      return ordinary(27);
    case make::space:
      return ordinary(32);
    case make::tab:
      if (m.ctrl) return extended(scan::ctrl_tab);
      return m.shift ? extended(scan::shift_tab) : ordinary(9);
    case make::backspace:
      return ordinary(m.ctrl ? 127 : 8);
    case make::enter:
      return ordinary(m.ctrl ? 10 : 13);
    default:
      break;
  }
  if (m.ctrl) {
    if (auto key = ctrl_key(s, enhanced)) return *key;
    if (r.character >= 1 && r.character < 32) return ordinary(r.character);
    return nothing_typed();
  }
  return character(r.character);
}

}  // namespace

std::vector<ConsoleKey> ConsoleInput::translate(const ConsoleKeyRecord& r) {
  if (!r.key_down) {
    // The release of Alt after a code typed on the keypad carries its
    // character.
    if (r.virtual_key == virtual_key::menu && r.character != 0) return {character(r.character)};
    return {};
  }
  if (r.virtual_key == virtual_key::cancel) return {{KeyPress::of(KeyEntry::break_entry())}};

  ConsoleKey key;
  if (is_modifier(r.virtual_key)) {
    key = nothing_typed();
  } else if (r.character >= 0xD800 && r.character <= 0xDBFF) {
    high_surrogate_ = true;  // the character's second half follows
    return {};
  } else if (r.character >= 0xDC00 && r.character <= 0xDFFF) {
    // Code page 437 has nothing beyond the first 65536 characters.
    const bool first_half_seen = high_surrogate_;
    high_surrogate_ = false;
    if (!first_half_seen) return {};
    key = refused();
  } else {
    high_surrogate_ = false;
    key = key_of(r);
  }
  return std::vector<ConsoleKey>(std::max<std::size_t>(r.repeat_count, 1), key);
}

}  // namespace vx
