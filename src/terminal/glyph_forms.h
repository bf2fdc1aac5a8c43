// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace vx {

// How a terminal shows one code page 437 glyph.
struct GlyphForm {
  enum class Kind : std::uint8_t {
    own,           // the glyph's own character, in the locale's character set
    line_drawing,  // a letter of the terminal's alternate character set
    stand_in,      // a plain ASCII character in its place
  };
  Kind kind = Kind::own;
  char32_t ch = U' ';  // the glyph, the alternate set's letter, or the stand-in

  friend constexpr bool operator==(const GlyphForm&, const GlyphForm&) = default;
};

// For each of the 256 codes, what a terminal whose character set lacks the
// glyph shows instead: for the lines, corners, tees and blocks the letter of
// the alternate character set that draws the nearest one ('\0' for the other
// codes), and for every code a printable ASCII stand-in.
struct GlyphSubstitute {
  char line_drawing;
  char stand_in;
};
extern const std::array<GlyphSubstitute, 256> glyph_substitutes;

// The form of every code: its own glyph where `locale_has` says the locale's
// character set holds it, else the alternate set's letter where there is one
// and `has_line_drawing` says the terminal draws it, else the stand-in.
std::array<GlyphForm, 256> glyph_forms(const std::function<bool(char32_t)>& locale_has,
                                       const std::function<bool(char)>& has_line_drawing);

}  // namespace vx
