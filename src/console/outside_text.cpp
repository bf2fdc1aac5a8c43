// SPDX-License-Identifier: MIT
#include "console/outside_text.h"

#include "console/utf8.h"

namespace vx {

namespace {

// Escapes `bytes` up to `longest` bytes of output; whether all of it fitted.
bool escape_into(std::string& out, std::string_view bytes, std::size_t longest) {
  static constexpr char hex[] = "0123456789abcdef";
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[pos]);
    std::string piece;
    std::size_t taken = 1;
    const Utf8Char decoded = decode_utf8(bytes.substr(pos));
    const bool shown = decoded.status == Utf8Char::Status::complete &&
                       (decoded.ch >= 0xA0 || (decoded.ch >= 0x20 && decoded.ch < 0x7F));
    if (b == '\\') {
      piece = "\\\\";
    } else if (shown) {
      // C0 and C1 controls and DEL start the terminal's own sequences.
      taken = decoded.length;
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
