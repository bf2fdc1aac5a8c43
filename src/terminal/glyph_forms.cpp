// SPDX-License-Identifier: MIT
#include "terminal/glyph_forms.h"

#include <string_view>

#include "console/cp437.h"

namespace vx {

namespace {

// clang-format off
// Sixteen codes a line, from code 0. A blank in the alternate set's letters
// means none.
constexpr std::string_view line_drawing_letters =
    "                "  // 0x00
    "                "  // 0x10
    "                "  // 0x20
    "                "  // 0x30
    "                "  // 0x40
    "                "  // 0x50
    "                "  // 0x60
    "                "  // 0x70
    "                "  // 0x80
    "                "  // 0x90
    "                "  // 0xA0
    "haaxuuukkuxkjjjk"  // 0xB0  ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "mvwtqnttmlvwtqnv"  // 0xC0  └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "vwwmmllnnjl00000"  // 0xD0  ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "                "  // 0xE0
    "              0 "; // 0xF0  ■
constexpr std::string_view stand_in_characters =
    " oO*****#o#mfdd*"  // 0x00  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    "><|!PS-|^v><L-^v"  // 0x10  ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
    " !\"#$%&'()*+,-./"  // 0x20  ASCII as it stands
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"  // 0x70  ⌂ last
    "CueaaaaceeeiiiAA"  // 0x80  ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"  // 0x90  ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--%%!<>"  // 0xA0  áíóúñÑªº¿⌐¬½¼¡«»
    ":%#|++++++|+++++"  // 0xB0
    "++++-++++++++=++"  // 0xC0
    "+++++++++++#####"  // 0xD0
    "aBGpSsutFOWd8fen"  // 0xE0  αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><()/~o..Vn2# "; // 0xF0  ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and the no-break space
// clang-format on

static_assert(line_drawing_letters.size() == 256 && stand_in_characters.size() == 256);

}  // namespace

const std::array<GlyphSubstitute, 256> glyph_substitutes = [] {
  std::array<GlyphSubstitute, 256> table{};
  for (std::size_t code = 0; code < 256; ++code) {
    const char letter = line_drawing_letters[code];
    table[code] = {letter == ' ' ? '\0' : letter, stand_in_characters[code]};
  }
  return table;
}();

std::array<GlyphForm, 256> glyph_forms(const std::function<bool(char32_t)>& locale_has,
                                       const std::function<bool(char)>& has_line_drawing) {
  std::array<GlyphForm, 256> forms{};
  for (std::size_t code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_glyphs[code];
    const GlyphSubstitute& substitute = glyph_substitutes[code];
    if (locale_has(glyph))
      forms[code] = {GlyphForm::Kind::own, glyph};
    else if (substitute.line_drawing != '\0' && has_line_drawing(substitute.line_drawing))
      forms[code] = {GlyphForm::Kind::line_drawing, static_cast<char32_t>(substitute.line_drawing)};
    else
      forms[code] = {GlyphForm::Kind::stand_in, static_cast<char32_t>(substitute.stand_in)};
  }
  return forms;
}

}  // namespace vx
