// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/device.h"
#include "windows/console_input.h"

namespace vx {

// One cell as the Windows console holds it: a UTF-16 glyph and the
// attribute word (foreground in the low four bits, background in the next
// four).
struct HostCell {
  char16_t glyph = u' ';
  std::uint16_t attributes = 0x07;

  friend constexpr bool operator==(const HostCell&, const HostCell&) = default;
};

struct HostSize {
  int columns = 0;
  int rows = 0;

  friend constexpr bool operator==(const HostSize&, const HostSize&) = default;
};

// What the console delivers besides drawing: key records, a change of the
// window's size, the window losing the keyboard, and the two keys its control
// handler takes.
struct HostEvent {
  enum class Kind : std::uint8_t { key, resized, focus_lost, ctrl_c, ctrl_break };
  Kind kind = Kind::key;
  ConsoleKeyRecord key{};
};

// What the console device asks of the Windows console: a screen buffer of the
// program's own shown while it runs, the input records, the bell, the clock,
// and at the end the user's buffer with the last screen written into it.
// Everything Windows-only sits behind this interface, so the device itself
// is the same code on every machine and its requests can be checked anywhere.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  // The size of the window onto the program's buffer; the buffer is kept as
  // large as the window, so that it shows without scroll bars.
  virtual HostSize window_size() = 0;
  // Every cell of the program's buffer blank, in the user's own colours.
  virtual void clear() = 0;
  // A rectangle of cells, `width` by `height`, row after row, with its
  // top-left corner at `left`, `top` (counted from 0).
  virtual void write(int left, int top, int width, int height,
                     const std::vector<HostCell>& cells) = 0;
  // A line of text in the user's colours at the top-left corner.
  virtual void write_notice(const std::string& text) = 0;
  // The cursor at `column`, `row` (from 0), `height_percent` of the cell high;
  // 0 hides it.
  virtual void set_cursor(int column, int row, int height_percent) = 0;
  virtual void bell() = 0;

  // The events delivered so far, without waiting.
  virtual std::vector<HostEvent> take_events() = 0;
  // Blocks until the console delivers events or `timeout` has passed (none:
  // without limit); empty when the time ran out or nothing of use came.
  virtual std::vector<HostEvent> wait_events(std::optional<Micros> timeout) = 0;
  virtual Micros now() = 0;
  virtual void sleep(Micros length) = 0;

  // The end: the user's buffer is shown again and gets these rows of cells,
  // `columns` wide, below its cursor; the last row holds `last_row_length`
  // of them and the cursor stands behind them.
  virtual void hand_back(const std::vector<HostCell>& cells, int columns, int rows,
                         int last_row_length) = 0;
};

}  // namespace vx
