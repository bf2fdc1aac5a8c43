// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

// One character at the start of a UTF-8 byte string, read by the rules every
// part of the program shares: a character has its shortest form only, and
// the halves of UTF-16 surrogate pairs and values past U+10FFFF are no
// characters, so no two byte strings ever type or show the same thing.
struct Utf8Char {
  enum class Status : unsigned char {
    complete,    // `ch` is the character, `length` its bytes
    incomplete,  // the bytes so far begin a character; more must follow
    invalid,     // the first `length` bytes are no character
  };
  Status status = Status::invalid;
  char32_t ch = 0;
  std::size_t length = 0;

  friend bool operator==(const Utf8Char&, const Utf8Char&) = default;
};

// The character at the start of `bytes` (which must not be empty). An invalid
// start is as long as the bytes that cannot begin anything else: the lead byte
// and those continuation bytes that still fitted it, so that a broken sequence
// costs one refusal and the byte that broke it is read anew.
Utf8Char decode_utf8(std::string_view bytes);

}  // namespace vx
