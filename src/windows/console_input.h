// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "console/modifier_alone.h"
#include "console/pc_keyboard.h"

namespace vx {

// A key event as the Windows console reports it in an input record, without
// Windows' own headers: the same fields, the same flag values.
struct ConsoleKeyRecord {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;  // the keyboard's own make code
  char16_t character = 0;       // UTF-16; 0 when the key types nothing
  std::uint32_t control_state = 0;
};

// The console's control-key state bits and the virtual keys the translation
// looks at.
namespace console_state {
inline constexpr std::uint32_t right_alt = 0x0001;
inline constexpr std::uint32_t left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004;
inline constexpr std::uint32_t left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t enhanced_key = 0x0100;
}  // namespace console_state

namespace virtual_key {
inline constexpr std::uint16_t cancel = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t shift = 0x10;
inline constexpr std::uint16_t control = 0x11;
inline constexpr std::uint16_t menu = 0x12;  // Alt
}  // namespace virtual_key

// Turns the console's key records into the PC keyboard's key presses.
// Characters come from the record's character, translated to code page 437;
// keys that type no character (cursor, editing and function keys, and every
// key held with Alt) from the make code and the Shift, Ctrl and Alt state, by
// the PC keyboard's own table. A character that code page 437 lacks is
// refused: it is not typed, the bell rings. Shift, Ctrl or Alt counts as
// pressed alone (a press that enters nothing) at its release, and only when
// no other key went down while it was held, so that Ctrl+C, Alt+Tab and the
// like never end a wait. Other releases enter nothing and are no presses,
// except the release of Alt that ends a code typed on the keypad. Ctrl+Break's
// record is the break entry, and so is Ctrl+Alt+C, as on a terminal.
class ConsoleInput {
 public:
  std::vector<Keystroke> translate(const ConsoleKeyRecord& record);
  // The window lost the keyboard: a modifier let go elsewhere is no press.
  void focus_lost();

 private:
  bool high_surrogate_ = false;
  ModifierAlone alone_;
  // Which of the six modifier keys are down, one bit each: a held key's
  // repeated records are one press.
  unsigned modifiers_down_ = 0;
};

}  // namespace vx
