// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/screen.h"

namespace vx {

// A frame as the page paints it, in the bytes a PC's display adapter keeps:
// for each of the 2,000 cells, row by row, its code page 437 code and then its
// attribute (foreground in bits 0 to 3, background in bits 4 to 6, blink in
// bit 7); behind them the cursor's row and column (from 1), its shape and one
// spare byte.
inline constexpr std::size_t frame_cell_count = screen_rows * screen_columns;
inline constexpr std::size_t frame_cursor_offset = 2 * frame_cell_count;
inline constexpr std::size_t frame_bytes = frame_cursor_offset + 4;

using PackedFrame = std::array<std::uint8_t, frame_bytes>;

// The cursor's shape byte.
enum class FrameCursor : std::uint8_t { hidden = 0, underline = 1, lower_half = 2 };

PackedFrame pack_frame(const ScreenCells& cells, const CursorView& cursor);

// The frame with its cursor shown as an underline where it stands.
void show_cursor(PackedFrame& frame);

}  // namespace vx
