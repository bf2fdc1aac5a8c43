// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace vx {

// The PC keyboard's keys that are known by their name rather than by the
// character they type: the cursor and editing block, the keys that type a
// control code, and the keypad's operators and centre.
enum class PcKey : std::uint8_t {
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  ins,
  del,
  enter,
  escape,
  tab,
  backspace,
  space,
  keypad_divide,
  keypad_multiply,
  keypad_subtract,
  keypad_add,
  keypad_enter,
  keypad_centre,  // 5 on the keypad with Num Lock off
  print_screen,
  pause,
};

// The shift keys held with a key.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// One key as a device hands it to the Console: the press, and whether it was
// a character code page 437 lacks (it is not typed, the bell rings, and the
// press enters nothing). Not one type with KeyPress: the bell is the device's
// to ring as the key arrives, and the Console's queue holds the press alone.
struct Keystroke {
  KeyPress press;
  bool refused = false;

  static constexpr Keystroke of(KeyEntry e) { return {KeyPress::of(e), false}; }
  static constexpr Keystroke nothing_typed() { return {KeyPress::modifier_alone(), false}; }
  static constexpr Keystroke refused_character() { return {KeyPress::modifier_alone(), true}; }

  friend bool operator==(const Keystroke& a, const Keystroke& b) {
    return a.refused == b.refused && a.press.entry == b.press.entry;
  }
};

// What the PC keyboard reports for a named key with these modifiers. Alt wins
// over Ctrl and Ctrl over Shift, as in the keyboard firmware.
Keystroke pc_key(PcKey key, Modifiers m);

// Function key `n`, 1 to 12.
Keystroke pc_function_key(int n, Modifiers m);

// What the PC keyboard reports for the key that types `c`. Without Ctrl and
// Alt it is the character's code page 437 code (Shift makes a letter a
// capital); with them the key counts by its place on the US layout, so that
// Alt with "!" is Alt+1 and Ctrl with "{" is Ctrl+[. Ctrl+Alt+C stands for
// Ctrl+Break, which most keyboards of today lack.
Keystroke pc_character(char32_t c, Modifiers m);

}  // namespace vx
