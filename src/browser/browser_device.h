// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "browser/frame_packing.h"
#include "console/device.h"
#include "console/fault.h"
#include "console/modifier_alone.h"

namespace vx {

// The Console's machine in a browser page: the cells handed to the page's
// screen view as they stand, keys from the page's key events, the bell as a tone, the PC
// timer on the page's monotonic clock. Every wait is an await of a browser
// event: the page runs nothing while the program waits.
class BrowserDevice : public Device {
 public:
  void show(const ScreenCells& cells, const CursorView& cursor) override;
  std::optional<KeyPress> typed_ahead() override;
  std::optional<KeyPress> wait_press(std::optional<Ticks> deadline) override;
  Ticks now() override;
  void pause(Ticks ticks) override;
  void bell() override;
  void finish() override;

  // Tells the page how the program ended and waits until the user asks for
  // it again; the next frame is then drawn whole.
  void wait_for_restart(const ProgramEnded& end);

 private:
  // The next key the page has queued, as the PC keyboard reports it; none
  // when the queue is empty.
  std::optional<KeyPress> next_queued();

  // The frame the page was last handed; none before the first and after a
  // restart, when the next is handed over whatever it holds.
  std::optional<PackedFrame> shown_;
  // The page reports releases: Shift, Ctrl or Alt counts as pressed alone
  // at its release.
  ModifierAlone alone_;
};

}  // namespace vx
