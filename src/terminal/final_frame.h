// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string>

#include "console/screen.h"
#include "console/window_rows.h"
#include "terminal/terminal_colours.h"

namespace vx {

// What the last frame needs of the terminal, each capability as it is to be
// written (its padding applied or left out by the caller).
struct FrameTerminal {
  std::string clear;
  // The cursor to a row and column counted from 0; none where the terminal
  // cannot place it, and then the frame is only the clear.
  std::function<std::string(int row, int column)> move;
  // Foreground and background as the terminal's colour capabilities take
  // them (colour_value); none where it has no colours.
  std::function<std::string(int fg, int bg)> colours;
  std::string plain;  // every attribute and colour off
  std::string blink;
  std::string bold;
  ColourDepth depth = ColourDepth::none;
  std::array<std::string, 256> glyphs;  // each code's bytes
};

// The bytes that leave the program's last screen on the user's own, in a
// terminal of `size`: the rows kept at the end, the cursor's row up to the
// cursor, and the cursor where the Console has it, for the shell to go on
// there. Every change of colour starts from `plain`, and the frame ends
// plain.
std::string final_frame(const ScreenCells& cells, const CursorView& cursor, WindowSize size,
                        const FrameTerminal& terminal);

}  // namespace vx
