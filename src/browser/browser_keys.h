#pragma once

#include <optional>
#include <string_view>

#include "console/pc_keyboard.h"

namespace vx {

// The modifier flags of a browser key event.
enum BrowserModifier : unsigned {
  browser_shift = 1,
  browser_ctrl = 2,
  browser_alt = 4,
  browser_alt_graph = 8,  // the layout's third-level key: Ctrl and Alt type a character
};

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
std::optional<Keystroke> browser_keystroke(const BrowserKey& event);

}  // namespace vx
