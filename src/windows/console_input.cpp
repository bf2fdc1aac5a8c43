// SPDX-License-Identifier: MIT
#include "windows/console_input.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "console/pc_keyboard.h"

namespace vx {

namespace {

Keystroke ordinary(int code) {
  return Keystroke::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)));
}

// Make codes of the keys the translation knows by their place.
namespace make {
enum : int {
  escape = 1,
  backspace = 14,
  tab = 15,
  enter = 28,        // the keypad's Enter too, as an enhanced key
  slash = 53,        // the keypad's slash too, as an enhanced key
  keypad_star = 55,  // Print Screen as an enhanced key
  space = 57,
  f1 = 59,
  f10 = 68,
  keypad_minus = 74,
  keypad_5 = 76,
  keypad_plus = 78,
  f11 = 87,
  f12 = 88,
};
}  // namespace make

// The main block of a US keyboard by make code, each key named by what it
// types without Shift; 0 where no such key stands.
constexpr char main_block[] =
    "\0\0"
    "1234567890-=\0\0"
    "qwertyuiop[]\0\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./";

char key_at(int make_code) {
  if (make_code < 0 || make_code >= static_cast<int>(sizeof main_block - 1)) return 0;
  return main_block[make_code];
}

struct Placed {
  int make;
  PcKey key;
};

std::optional<PcKey> find(const Placed* begin, const Placed* end, int make_code) {
  for (const Placed* k = begin; k != end; ++k)
    if (k->make == make_code) return k->key;
  return std::nullopt;
}

// The named keys by make code. An enhanced key can share its make code with
// another key: the keypad's Enter and slash, and Print Screen.
std::optional<PcKey> named_key(int s, bool enhanced) {
  static constexpr Placed enhanced_keys[] = {
      {make::enter, PcKey::keypad_enter},
      {make::slash, PcKey::keypad_divide},
      {make::keypad_star, PcKey::print_screen},
  };
  static constexpr Placed keys[] = {
      {make::escape, PcKey::escape},
      {make::backspace, PcKey::backspace},
      {make::tab, PcKey::tab},
      {make::enter, PcKey::enter},
      {make::space, PcKey::space},
      {make::keypad_star, PcKey::keypad_multiply},
      {make::keypad_minus, PcKey::keypad_subtract},
      {make::keypad_plus, PcKey::keypad_add},
  };
  if (enhanced) {
    if (auto key = find(std::begin(enhanced_keys), std::end(enhanced_keys), s)) return key;
  }
  return find(std::begin(keys), std::end(keys), s);
}

// The cursor and editing block (and the keypad without NumLock) by make code.
std::optional<PcKey> cursor_key(int s) {
  static constexpr Placed keys[] = {
      {71, PcKey::home},  {72, PcKey::up},  {73, PcKey::page_up}, {75, PcKey::left},
      {77, PcKey::right}, {79, PcKey::end}, {80, PcKey::down},    {81, PcKey::page_down},
      {82, PcKey::ins},   {83, PcKey::del},
  };
  return find(std::begin(keys), std::end(keys), s);
}

bool is_modifier(std::uint16_t vk) {
  // Shift, Ctrl and Alt, and their left and right forms.
  return vk == virtual_key::shift || vk == virtual_key::control || vk == virtual_key::menu ||
         (vk >= 0xA0 && vk <= 0xA5);
}

// One bit for each of left and right Shift, Ctrl and Alt.
unsigned modifier_bit(const ConsoleKeyRecord& r) {
  if (r.virtual_key >= 0xA0 && r.virtual_key <= 0xA5) return 1u << (r.virtual_key - 0xA0);
  constexpr int right_shift_make = 54;
  const bool right = r.virtual_key == virtual_key::shift
                         ? r.scan_code == right_shift_make
                         : (r.control_state & console_state::enhanced_key) != 0;
  const int pair = r.virtual_key == virtual_key::shift     ? 0
                   : r.virtual_key == virtual_key::control ? 1
                                                           : 2;
  return 1u << (pair * 2 + (right ? 1 : 0));
}

Keystroke character(char16_t ch) {
  if (ch == 0) return Keystroke::nothing_typed();
  if (ch < 32 || ch == 127) return ordinary(ch);
  return pc_character(ch, {});
}

// The key Ctrl or Alt is held with: by the control code the layout gave a
// letter, else by its place on the keyboard.
Keystroke held_key(const ConsoleKeyRecord& r, Modifiers m) {
  if (m.ctrl && !m.alt && r.character >= 1 && r.character <= 26)
    return pc_character(static_cast<char32_t>('a' + r.character - 1), m);
  if (const char key = key_at(r.scan_code)) return pc_character(static_cast<unsigned char>(key), m);
  return Keystroke::nothing_typed();
}

Keystroke key_of(const ConsoleKeyRecord& r) {
  const std::uint32_t st = r.control_state;
  const bool enhanced = st & console_state::enhanced_key;
  const bool ctrl = st & (console_state::left_ctrl | console_state::right_ctrl);
  const bool alt = st & (console_state::left_alt | console_state::right_alt);
  // Ctrl and Alt together with a character are the layout's third level
  // (AltGr): the character is typed.
  const bool third_level = ctrl && alt && r.character >= 32;
  const Modifiers m{(st & console_state::shift) != 0, ctrl && !third_level, alt && !third_level};
  const int s = r.scan_code;

  if (s >= make::f1 && s <= make::f10) return pc_function_key(s - make::f1 + 1, m);
  if (s == make::f11 || s == make::f12) return pc_function_key(s - make::f11 + 11, m);
  if (const auto key = cursor_key(s)) {
    // On the keypad with NumLock the keys type their digits; with Alt they
    // type a character code, which the console hands over when Alt is let go.
    if (!enhanced && m.alt) return Keystroke::nothing_typed();
    if (enhanced || r.character == 0) return pc_key(*key, m);
  }
  if (s == make::keypad_5 && !enhanced && (m.alt || r.character == 0))
    return Keystroke::nothing_typed();
  if (const auto key = named_key(s, enhanced)) {
    // The keypad's operators type their character unless Ctrl or Alt is held.
    const bool types_its_character = *key == PcKey::keypad_multiply ||
                                     *key == PcKey::keypad_subtract || *key == PcKey::keypad_add ||
                                     *key == PcKey::keypad_divide;
    if (!types_its_character || m.ctrl || m.alt) return pc_key(*key, m);
  }
  if (m.ctrl || m.alt) return held_key(r, m);
  return character(r.character);
}

}  // namespace

void ConsoleInput::focus_lost() {
  alone_.focus_lost();
  modifiers_down_ = 0;
}

std::vector<Keystroke> ConsoleInput::translate(const ConsoleKeyRecord& r) {
  if (!r.key_down) {
    bool alone = false;
    if (is_modifier(r.virtual_key)) {
      const unsigned bit = modifier_bit(r);
      // A release whose press this window never saw is nobody's press.
      if (modifiers_down_ & bit) {
        modifiers_down_ &= ~bit;
        alone = alone_.modifier_up();
      }
    }
    // The release of Alt after a code typed on the keypad carries its
    // character.
    if (r.virtual_key == virtual_key::menu && r.character != 0) return {character(r.character)};
    if (alone) return {Keystroke::nothing_typed()};
    return {};
  }
  if (is_modifier(r.virtual_key)) {
    const unsigned bit = modifier_bit(r);
    if (!(modifiers_down_ & bit)) {
      modifiers_down_ |= bit;
      alone_.modifier_down();
    }
    return {};
  }
  alone_.other_key_down();
  if (r.virtual_key == virtual_key::cancel) return {Keystroke::of(KeyEntry::break_entry())};

  Keystroke key;
  if (r.character >= 0xD800 && r.character <= 0xDBFF) {
    high_surrogate_ = true;  // the character's second half follows
    return {};
  } else if (r.character >= 0xDC00 && r.character <= 0xDFFF) {
    // Code page 437 has nothing beyond the first 65536 characters.
    const bool first_half_seen = high_surrogate_;
    high_surrogate_ = false;
    if (!first_half_seen) return {};
    key = Keystroke::refused_character();
  } else {
    high_surrogate_ = false;
    key = key_of(r);
  }
  return std::vector<Keystroke>(std::max<std::size_t>(r.repeat_count, 1), key);
}

}  // namespace vx
