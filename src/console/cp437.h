// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/text.h"

namespace vx {

// The glyph of every code page 437 code as a Unicode character. Codes 0 to 31
// and 127 are glyphs too (smileys, card suits, arrows, the house); code 0 has
// an empty glyph and maps to a blank.
extern const std::array<char32_t, 256> cp437_glyphs;

// The code page 437 code whose glyph is `ch`, if the code page has one. A blank
// gives 32, never 0.
std::optional<std::uint8_t> cp437_code_of(char32_t ch);

// The code a typed character stands for: its own glyph's code, or the code of
// the glyph it is commonly typed for (the ohm sign for omega, the Greek mu for
// the micro sign, ...). None when the code page has nothing like it.
std::optional<std::uint8_t> cp437_input_code_of(char32_t ch);

// A screen text written in UTF-8 in the source ("─┤├", "╔═══╗"), turned into
// its code page 437 bytes. Every character must have a code; the function
// aborts otherwise, because such a text is a fault in the program itself.
Text cp437(std::string_view utf8);

// The same for texts from outside the program: none when a character has no
// code page 437 code or the UTF-8 is malformed.
std::optional<Text> try_cp437(std::string_view utf8);

// The UTF-8 form of one glyph, for tools and devices that show cells.
std::string utf8_of(char32_t ch);

}  // namespace vx
