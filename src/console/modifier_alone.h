// SPDX-License-Identifier: MIT
#pragma once

namespace vx {

// Decides when Shift, Ctrl or Alt counts as pressed alone, on a device that
// reports releases. A modifier held down may be the start of a chord (Ctrl+C
// to copy, Alt+Tab to leave the window), so it counts only at its release,
// and only if no other key went down while it was held. A device that loses
// the focus forgets what it saw: a modifier released elsewhere is no press.
class ModifierAlone {
 public:
  void modifier_down() {
    if (held_ == 0) chord_ = false;
    ++held_;
  }
  void other_key_down() { chord_ = true; }
  // True when this release ends a press of modifiers alone.
  bool modifier_up() {
    if (held_ == 0) return false;
    --held_;
    return held_ == 0 && !chord_;
  }
  void focus_lost() {
    held_ = 0;
    chord_ = true;
  }

 private:
  int held_ = 0;
  bool chord_ = true;
};

}  // namespace vx
