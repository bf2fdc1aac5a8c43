// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "console/modifier_alone.h"
#include "console/pc_keyboard.h"

namespace vx {

// The modifier flags of a browser key event.
enum BrowserModifier : unsigned {
  browser_shift = 1,
  browser_ctrl = 2,
  browser_alt = 4,
  browser_alt_graph = 8,  // the layout's third-level key: Ctrl and Alt type a character
};

inline constexpr unsigned browser_modifier_flags = 0xFF;

// What the page queued, in the bits above the modifier flags: a key pressed,
// a modifier released, a key the page kept for itself (a copy, a paste, its
// controls' keys), or the page losing the focus.
enum class BrowserEvent : unsigned { press = 0, release = 1, kept_by_page = 2, focus_lost = 3 };
inline constexpr unsigned browser_event_shift = 8;

// A key event as the browser reports it: `key` is the character typed or the
// key's name ("a", "A", "µ", "Enter", "ArrowUp", "Shift"), `code` the
// physical key ("KeyA", "Digit2", "Numpad5"), independent of the layout.
struct BrowserKey {
  std::string_view key;
  std::string_view code;
  unsigned modifiers = 0;
};

// The PC's key for a browser key event: characters by what they type, the
// cursor, editing and function keys by their names, Ctrl and Alt
// combinations and the keypad by the physical key. None for a key the PC
// does not have (Caps Lock, the system keys): nothing happens. Ctrl+Pause and
// Ctrl+Alt+C are Ctrl+Break.
// A full-width form (what input methods for East Asian scripts type) is its
// ASCII character.
std::optional<Keystroke> browser_keystroke(const BrowserKey& event);

// Shift, Ctrl, Alt or the layout's third-level key: alone they type nothing,
// and count as a press only at their release.
bool browser_modifier_key(std::string_view key);

// What one event the page queued is to the program, in the order they came:
// a key's press; a modifier's release that ends a press of modifiers alone
// (a press that enters nothing); or none. `alone` follows the modifiers held.
std::optional<Keystroke> browser_event_keystroke(BrowserEvent kind, const BrowserKey& event,
                                                 ModifierAlone& alone);

}  // namespace vx
