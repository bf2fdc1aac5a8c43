// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <vector>

#include "console/device.h"
#include "headless/key_script.h"

namespace vx {

// Thrown when the program waits for a key and the script has none left: the
// run stops there, with the screen as the user would see it.
struct ScriptUsedUp {};

// A machine without a terminal: keys come from a script, time passes only as
// the script says, bells are counted, and the display is the last frame the
// Console showed.
class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(std::vector<ScriptStep> script);
  // Steps taken from `source` one at a time, when the program comes to them.
  explicit HeadlessDevice(StepSource& source) : source_(&source) {}

  void show(const ScreenCells& cells, const CursorView& cursor) override;
  std::optional<KeyPress> typed_ahead() override;
  std::optional<KeyPress> wait_press(std::optional<Ticks> deadline) override;
  Ticks now() override { return now_; }
  void pause(Ticks ticks) override { now_ += ticks; }
  void bell() override { ++bells_; }
  void finish() override;

  const ScreenCells& display() const { return display_; }
  const CursorView& cursor() const { return cursor_; }
  int bells() const { return bells_; }
  bool finished() const { return finished_; }
  // For a script given whole: the steps the program has not come to.
  std::size_t steps_left() const { return script_.size(); }

 private:
  // The next step, fetched from the source when the script holds none; null
  // at the end of the script.
  ScriptStep* front();

  std::deque<ScriptStep> script_;
  StepSource* source_ = nullptr;
  ScreenCells display_{};
  CursorView cursor_{};
  Ticks now_ = 0;
  int bells_ = 0;
  bool finished_ = false;
};

}  // namespace vx
