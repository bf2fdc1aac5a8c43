// SPDX-License-Identifier: MIT
#include "terminal/final_frame.h"

#include <algorithm>

namespace vx {

// Builds the frame as one string: the clear, then each kept row placed by its own move and written
// cell by cell, with attributes sent only where the look differs from the cell before, and last
// the cursor's move.
std::string final_frame(const ScreenCells& cells, const CursorView& cursor, WindowSize size,
                        const FrameTerminal& terminal) {
  std::string out = terminal.clear;
  if (!terminal.move) return out;
  const ScreenView view = rows_kept_at_end(size, cells, cursor);
  const int width = std::min(size.columns, screen_columns);
  struct Look {
    // -1 means no look has been sent since the last `plain`, so a row's first cell with colours
    // from 0 up sends its look in full.
    int fg = -1, bg = -1;
    bool blink = false;
  } current;
  for (int r = view.first_row; r <= view.last_row; ++r) {
    out += terminal.move(r - view.first_row, 0);
    // Columns count from 1: a cursor in column 5 keeps cells 1 to 4 of its row, one in column 1
    // keeps none.
    const int columns = r == cursor.row ? std::min(cursor.column - 1, width) : width;
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = cells.at(r, c);
      if (cell.fg != current.fg || cell.bg != current.bg || cell.blink != current.blink) {
        out += terminal.plain;
        if (cell.blink) out += terminal.blink;
        // This has to follow `plain`, which would switch bold off again.
        if (terminal.depth == ColourDepth::eight && cell.fg >= 8) out += terminal.bold;
        if (terminal.colours && terminal.depth != ColourDepth::none)
          out += terminal.colours(colour_value(terminal.depth, cell.fg),
                                  colour_value(terminal.depth, cell.bg));
        current = {cell.fg, cell.bg, cell.blink};
      }
      out += terminal.glyphs[cell.code];
    }
    if (current.fg >= 0) {
      out += terminal.plain;
      current = {};
    }
  }
  // Turns the position into one counted from 0 and holds it inside the window: column 80 in a
  // 40-column terminal becomes 39.
  out += terminal.move(std::clamp(cursor.row - view.first_row, 0, size.rows - 1),
                       std::min(cursor.column - 1, size.columns - 1));
  return out;
}

}  // namespace vx
