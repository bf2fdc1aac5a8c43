// SPDX-License-Identifier: MIT
#include "terminal/terminal_charset.h"

#include <langinfo.h>

#include <climits>
#include <cstring>

#include "console/cp437.h"
#include "terminal/terminfo.h"

namespace vx {

namespace {

// The terminal's character for an alternate set letter, from the pairs of
// `acsc`; none when the terminal does not draw it.
char line_drawing_character(char letter) {
  const char* acsc = terminfo_string("acsc");
  if (acsc == nullptr) return '\0';
  const std::size_t length = std::strlen(acsc);
  // Only even positions are compared as letters: in "lkqx", q gives x and l gives k, but k itself
  // finds nothing. An unpaired last character is ignored.
  for (std::size_t i = 0; i + 1 < length; i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return '\0';
}

// The glyph in the locale's multibyte encoding; empty when it has none.
std::string locale_bytes(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state);
  // wcrtomb reports an unencodable character as size_t(-1), which must be caught before it is used
  // as a length.
  if (n == static_cast<std::size_t>(-1)) return {};
  return std::string(bytes, n);
}

}  // namespace

bool locale_is_utf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::array<GlyphForm, 256> terminal_glyph_forms() {
  const bool utf8 = locale_is_utf8();
  // In UTF-8 the test stops at the flag, so no trial conversion is made.
  return glyph_forms([utf8](char32_t ch) { return utf8 || !locale_bytes(ch).empty(); },
                     [](char letter) { return line_drawing_character(letter) != '\0'; });
}

std::array<std::string, 256> terminal_glyph_bytes(const std::array<GlyphForm, 256>& forms) {
  const bool utf8 = locale_is_utf8();
  // Either sequence may be null, and then counts as empty below.
  const char* on = terminfo_string("smacs");
  const char* off = terminfo_string("rmacs");
  std::array<std::string, 256> bytes;
  for (std::size_t code = 0; code < 256; ++code) {
    const GlyphForm& form = forms[code];
    switch (form.kind) {
      case GlyphForm::Kind::own:
        bytes[code] = utf8 ? utf8_of(form.ch) : locale_bytes(form.ch);
        break;
      case GlyphForm::Kind::line_drawing:
        // Here form.ch holds the alternate set letter, not the glyph, so it goes through acsc
        // again. The forms must therefore come from this same terminal, or the lookup may yield a
        // NUL.
        bytes[code] = std::string(on ? on : "") +
                      line_drawing_character(static_cast<char>(form.ch)) + (off ? off : "");
        break;
      case GlyphForm::Kind::stand_in:
        bytes[code] = std::string(1, static_cast<char>(form.ch));
        break;
    }
  }
  return bytes;
}

// state_ and in_character_ outlive the call, so a character split between two reads is completed
// by the next one.
std::string LocaleInput::to_utf8(std::string_view bytes) {
  if (utf8_) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    // The shortcut holds only between characters: in GBK the bytes 81 40 are one character, whose
    // second byte alone would pass as "@".
    if (!in_character_ && static_cast<unsigned char>(byte) < 0x80) {
      out.push_back(byte);
      continue;
    }
    wchar_t ch = 0;
    const std::size_t n = std::mbrtowc(&ch, &byte, 1, &state_);
    if (n == static_cast<std::size_t>(-2)) {  // the character goes on in the next byte
      in_character_ = true;
      continue;
    }
    in_character_ = false;
    if (n == static_cast<std::size_t>(-1)) {
      // After an error the conversion state is unspecified, so it is cleared for the next byte to
      // start afresh. The bytes held so far and the failing one together give a single FF.
      state_ = {};
      out.push_back('\xFF');  // no character: refused
      continue;
    }
    out += utf8_of(static_cast<char32_t>(ch));
  }
  return out;
}

}  // namespace vx
