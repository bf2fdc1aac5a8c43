#include "console/outside_text.h"

#include <optional>
#include <utility>

namespace vx {

namespace {

std::size_t utf8_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of the well-formed UTF-8 sequence at the start of `bytes`
// and its length; none where the bytes are no such sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_one(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  if (lead < 0xC2 || lead > 0xF4) return std::nullopt;
  const std::size_t length = utf8_length(lead);
  if (bytes.size() < length) return std::nullopt;
  char32_t ch = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (b & 0x3F);
  }
  static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < shortest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return std::pair{ch, length};
}

// Escapes `bytes` up to `longest` bytes of output; whether all of it fitted.
bool escape_into(std::string& out, std::string_view bytes, std::size_t longest) {
  static constexpr char hex[] = "0123456789abcdef";
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    std::string piece;
    std::size_t taken = 1;
    const auto decoded = b == '\\' ? std::nullopt : decode_one(bytes.substr(pos));
    if (b == '\\') {
      piece = "\\\\";
    } else if (decoded &&
               (decoded->first >= 0xA0 || (decoded->first >= 0x20 && decoded->first < 0x7F))) {
      // C0 and C1 controls and DEL start the terminal's own sequences.
      taken = decoded->second;
      piece = bytes.substr(pos, taken);
    } else {
      piece = {'\\', 'x', hex[b >> 4], hex[b & 15]};
    }
    if (out.size() + piece.size() > longest) return false;
    out += piece;
    pos += taken;
  }
  return true;
}

}  // namespace

std::string escaped(std::string_view bytes) {
  std::string out;
  escape_into(out, bytes, std::string::npos);
  return out;
}

std::string quoted_outside(std::string_view bytes, std::size_t longest) {
  std::string out;
  if (!escape_into(out, bytes, longest)) out += "...";
  return out;
}

}  // namespace vx
