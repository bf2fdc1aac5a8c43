// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "console/screen.h"

namespace vx {

// The 80 by 25 screen as an SVG picture: every cell's glyph in its colours,
// and the cursor where it shows.
std::string screen_svg(const ScreenCells& cells, const CursorView& cursor);

}  // namespace vx
