// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// `bytes` as a terminal can show it without taking any of it for a control:
// printable ASCII and well-formed UTF-8 of printable characters as they are,
// a backslash doubled, every other byte as \xNN.
std::string escaped(std::string_view bytes);

// The longest text from outside a message quotes, escaped: a name, an
// argument, TERM. Past it the rest is left out.
inline constexpr std::size_t longest_quoted = 200;

// A text from outside the program (an argument, an environment variable, a
// file or locale name) as a message may quote it: escaped, and cut after
// `longest` bytes of the escaped form, never inside a character or an
// escape, with "..." where something was left out.
std::string quoted_outside(std::string_view bytes, std::size_t longest = longest_quoted);

}  // namespace vx
