#pragma once

#include <optional>
#include <string>

#include "console/screen.h"

namespace vx {

// Turns the frames the Console shows into the bytes a terminal view draws
// them from: the first frame whole, then only the cells that changed, each
// cell in its own colours (the view's colour numbers 0 to 15 are the PC's),
// then the cursor's place and look. The view must not wrap at the right
// margin (the first frame turns that off), so that a glyph in the last column
// of row 25 never scrolls.
class ScreenWriter {
 public:
  // The bytes that take the view from the last frame to this one; empty when
  // nothing changed.
  std::string frame(const ScreenCells& cells, const CursorView& cursor);

  // Forget what the view shows: the next frame is drawn whole.
  void reset() { shown_.reset(); }

 private:
  struct Shown {
    ScreenCells cells;
    CursorView cursor;
  };
  std::optional<Shown> shown_;
};

}  // namespace vx
