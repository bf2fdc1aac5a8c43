// SPDX-License-Identifier: MIT
#pragma once

#include "console/console.h"

namespace vx {

// The endings an option shares after an entry or a result. The silent return
// is a plain `return`.

// "Not a valid value!" on the row the entry left the cursor on, the bell, and
// a wait for the next key press. The key that ends the wait stays queued: the
// menu's one-key flush removes it.
void reject_entry(Console& console);

// Waits for a key and consumes it, so the key that answers a result never
// reaches the menu; only a further key typed ahead meets the menu's flush.
void await_key(Console& console);

// Waits for a key press after a result and leaves the key queued, where the
// menu's one-key flush takes it.
void wait_leaving_key(Console& console);

}  // namespace vx
