#pragma once

#include <cstdint>
#include <string_view>

#include "console/keys.h"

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

// What a browser key event is to the PC keyboard.
struct BrowserKeyMeaning {
  enum class Kind : std::uint8_t {
    none,     // not a key the PC has (Caps Lock, the system keys): nothing happens
    press,    // a key press; `press` enters nothing for a modifier alone
    refused,  // a character with no code page 437 code: it ends a wait, the bell rings
  };
  Kind kind = Kind::none;
  KeyPress press{};
};

// The PC's key press for a browser key event: characters by what they type,
// the cursor, editing and function keys by their names with the modifiers,
// Ctrl and Alt combinations by the physical key, as the PC keyboard reports
// them. Ctrl+Pause and Ctrl+Alt+C are Ctrl+Break.
BrowserKeyMeaning browser_key_meaning(const BrowserKey& event);

}  // namespace vx
