// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/device.h"
#include "windows/console_host.h"
#include "windows/console_input.h"

namespace vx {

// The attribute word of a cell. The console cannot blink: a blinking cell
// shows its background bright instead, as the PC's display does with blinking
// switched off.
std::uint16_t console_attributes(const Cell& cell);

// The cursor's height in percent of the cell: the PC's underline a quarter of
// the cell, the insert mode's lower half, 0 for hidden.
int cursor_height_percent(CursorShape shape);

// The Console's machine on the Windows console: the 80 by 25 cells in a
// screen buffer of the program's own, drawn at the window's top-left by the
// terminal's rules for 24 rows and for smaller windows; keys from the input
// records, Ctrl+C and Ctrl+Break from the control handler; waits that sleep in
// the console until input or the deadline.
class ConsoleDevice : public Device {
 public:
  explicit ConsoleDevice(ConsoleHost& host);

  void show(const ScreenCells& cells, const CursorView& cursor) override;
  std::optional<KeyPress> typed_ahead() override;
  std::optional<KeyPress> wait_press(std::optional<Ticks> deadline) override;
  Ticks now() override;
  void pause(Ticks ticks) override;
  void bell() override;
  void finish() override;

 private:
  Micros since_start() const;
  void take(const std::vector<HostEvent>& events);
  void draw();

  ConsoleHost& host_;
  Micros start_;
  ConsoleInput input_;
  std::deque<KeyPress> pending_;
  ScreenCells frame_{};
  CursorView cursor_{};
  bool have_frame_ = false;
  bool finished_ = false;

  // What the console shows now, so that a draw writes only what changed.
  struct Drawn {
    HostSize size;
    bool notice = false;
    int first_row = 1;
    int last_row = 0;
    std::vector<HostCell> cells;  // rows first_row to last_row, 80 each
    int cursor_column = -1, cursor_row = -1, cursor_height = -1;
  };
  std::optional<Drawn> drawn_;
  bool resized_ = false;

  // Ctrl+C and Ctrl+Break come as key records, as control events, or, on
  // some consoles, as both: each of one kind that has not met one of the
  // other kind yet. A key of the other kind then is the same press again.
  struct Unpaired {
    int records = 0;
    int signals = 0;
  };
  Unpaired ctrl_c_, ctrl_break_;
  void take_once(Unpaired& unpaired, bool from_record, KeyPress press);
};

}  // namespace vx
