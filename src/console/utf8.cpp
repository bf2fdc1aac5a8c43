// SPDX-License-Identifier: MIT
#include "console/utf8.h"

namespace vx {

namespace {

constexpr bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The range the byte after a lead byte must lie in. Narrower than 80 to BF
// after the leads whose widest range would allow an overlong form (E0, F0),
// a surrogate (ED) or a value past U+10FFFF (F4).
struct SecondByte {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

constexpr SecondByte second_byte_after(unsigned char lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {};
  }
}

}  // namespace

Utf8Char decode_utf8(std::string_view bytes) {
  using Status = Utf8Char::Status;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Status::complete, lead, 1};
  // C0 and C1 could only start overlong forms, F5 and up only values past
  // U+10FFFF.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0) return {Status::invalid, 0, 1};
  char32_t ch = lead & (0x7F >> length);
  const SecondByte second = second_byte_after(lead);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Status::incomplete, 0, i};
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool fits = i == 1 ? b >= second.low && b <= second.high : continuation(b);
    if (!fits) return {Status::invalid, 0, i};
    ch = (ch << 6) | (b & 0x3F);
  }
  return {Status::complete, ch, length};
}

}  // namespace vx
