// SPDX-License-Identifier: MIT
#include "browser/frame_packing.h"

namespace vx {

namespace {

FrameCursor frame_cursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::hidden:
      return FrameCursor::hidden;
    case CursorShape::underline:
      return FrameCursor::underline;
    case CursorShape::lower_half:
      return FrameCursor::lower_half;
  }
  // Reached only if the value is none of the enumerators; the cursor is then hidden.
  return FrameCursor::hidden;
}

}  // namespace

PackedFrame pack_frame(const ScreenCells& cells, const CursorView& cursor) {
  // Zeroed so that the spare last byte is the same in every frame: BrowserDevice::show compares
  // whole frames to skip unchanged ones.
  PackedFrame frame{};
  std::size_t at = 0;
  for (int r = 1; r <= screen_rows; ++r) {
    for (int c = 1; c <= screen_columns; ++c) {
      const Cell& cell = cells.at(r, c);
      frame[at++] = cell.code;
      // Foreground 14 on background 1, blinking, gives 0x0E | 0x10 | 0x80 = 0x9E; a background of
      // 9 loses its high bit and packs as 1.
      frame[at++] =
          static_cast<std::uint8_t>((cell.fg & 15) | (cell.bg & 7) << 4 | (cell.blink ? 0x80 : 0));
    }
  }
  frame[frame_cursor_offset] = static_cast<std::uint8_t>(cursor.row);
  frame[frame_cursor_offset + 1] = static_cast<std::uint8_t>(cursor.column);
  frame[frame_cursor_offset + 2] = static_cast<std::uint8_t>(frame_cursor(cursor.shape));
  return frame;
}

void show_cursor(PackedFrame& frame) {
  // Overwrites the shape even if it was hidden; row and column stay.
  frame[frame_cursor_offset + 2] = static_cast<std::uint8_t>(FrameCursor::underline);
}

}  // namespace vx
