// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace vx {

// The 16 text colour numbers by name. As a background, 8 to 15 show as 0 to
// 7: the text mode keeps only the lower three bits of a background number.
namespace colour {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int bright_white = 15;
}  // namespace colour

// The red, green and blue of the 16 text colour numbers, for the devices that
// draw them in direct colour (0xRRGGBB).
inline constexpr std::array<std::uint32_t, 16> pc_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace vx
