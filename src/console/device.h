// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "console/keys.h"
#include "console/screen.h"

namespace vx {

// Time as the PC system timer counts it, about 18.2 ticks a second.
using Ticks = std::int64_t;

// Time on a device's monotonic clock, in microseconds.
using Micros = std::int64_t;

// The machine behind the Console: display, keyboard, bell and timer. The
// Console reaches them only through this interface. Five devices implement
// it: the terminal, the Windows console, the browser page, the headless
// device of the tests and tools, and the soak's own device of random keys.
class Device {
 public:
  virtual ~Device() = default;

  // Puts these cells and this cursor on the display. The Console calls it
  // before every wait, so that what it holds is what the user sees.
  virtual void show(const ScreenCells& cells, const CursorView& cursor) = 0;

  // A key press that happened before now and has not been handed out yet
  // (typed ahead), without waiting; none when there is none.
  virtual std::optional<KeyPress> typed_ahead() = 0;

  // Blocks until the next key press, or until the timer reaches `deadline`;
  // none when the deadline came first.
  virtual std::optional<KeyPress> wait_press(std::optional<Ticks> deadline) = 0;

  virtual Ticks now() = 0;

  // Lets `ticks` of time pass without reading the keyboard.
  virtual void pause(Ticks ticks) = 0;

  virtual void bell() = 0;

  // The end of the program: hands the display back with the screen left as
  // shown and the cursor visible.
  virtual void finish() = 0;
};

}  // namespace vx
