// SPDX-License-Identifier: MIT
#include "headless/headless_device.h"

#include <iterator>

namespace vx {

HeadlessDevice::HeadlessDevice(std::vector<ScriptStep> script)
    : script_(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end())) {}

void HeadlessDevice::show(const ScreenCells& cells, const CursorView& cursor) {
  display_ = cells;
  cursor_ = cursor;
}

// Asks the source only when the queue is empty, so at most one of its steps is held. The pointer
// leads into the queue and is dead once that step is popped.
ScriptStep* HeadlessDevice::front() {
  if (script_.empty() && source_) {
    if (auto step = source_->next()) script_.push_back(*step);
  }
  return script_.empty() ? nullptr : &script_.front();
}

std::optional<KeyPress> HeadlessDevice::typed_ahead() {
  const ScriptStep* step = front();
  // A tick step or an ordinary press at the front hides the typed-ahead keys behind it, which
  // keeps the script's order.
  if (!step || step->kind != ScriptStep::Kind::press || !step->typed_ahead) return std::nullopt;
  const KeyPress press = step->press;
  script_.pop_front();
  return press;
}

std::optional<KeyPress> HeadlessDevice::wait_press(std::optional<Ticks> deadline) {
  for (;;) {
    // A deadline already reached returns before the script is touched, so no step is lost.
    if (deadline && now_ >= *deadline) return std::nullopt;
    ScriptStep* next = front();
    if (!next) throw ScriptUsedUp{};
    ScriptStep& step = *next;
    if (step.kind == ScriptStep::Kind::press) {
      const KeyPress press = step.press;
      script_.pop_front();
      return press;
    }
    if (deadline && now_ + step.ticks >= *deadline) {
      // At time 10 with deadline 15, a step of 8 ticks stops the clock at 15 and keeps 3 ticks
      // queued; a step of 5 is used up and removed.
      step.ticks -= *deadline - now_;
      now_ = *deadline;
      if (step.ticks == 0) script_.pop_front();
      return std::nullopt;
    }
    now_ += step.ticks;
    script_.pop_front();
  }
}

void HeadlessDevice::finish() {
  finished_ = true;
  if (cursor_.shape == CursorShape::hidden) cursor_.shape = CursorShape::underline;
}

}  // namespace vx
