// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cwchar>
#include <string>
#include <string_view>

#include "terminal/glyph_forms.h"

namespace vx {

// Whether the locale's character set (LC_CTYPE, as set by the program) is
// UTF-8: then every glyph is its own character and keys need no conversion.
bool locale_is_utf8();

// The form of every code on this terminal in this locale: the character set
// decides which glyphs are their own, the terminal description's alternate
// character set (`acsc`) which letters draw lines and blocks. Call once the
// terminal description is set up.
std::array<GlyphForm, 256> terminal_glyph_forms();

// The bytes that put each code on the terminal by plain output, outside the
// screen library: the locale's encoding of the glyph, the alternate set's
// character between its switch sequences, or the stand-in.
std::array<std::string, 256> terminal_glyph_bytes(const std::array<GlyphForm, 256>& forms);

// Typed bytes in the locale's character set, turned into the UTF-8 the key
// decoder reads. ASCII passes as it is (escape sequences included); a
// character the locale does not know becomes a byte that never begins a UTF-8
// character, so that the decoder refuses it with the bell. In a UTF-8 locale
// the bytes pass untouched.
class LocaleInput {
 public:
  explicit LocaleInput(bool utf8) : utf8_(utf8) {}

  std::string to_utf8(std::string_view bytes);

 private:
  bool utf8_;
  std::mbstate_t state_{};
  bool in_character_ = false;
};

}  // namespace vx
