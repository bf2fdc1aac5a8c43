// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vx {

// Every text of the program is a byte string in code page 437: one byte, one
// screen cell.
using Text = std::string;
using TextView = std::string_view;

// Only the letters a to z change; every other code stays as it is.
constexpr char upper_cased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline Text upper_cased(TextView text) {
  Text out(text);
  for (char& c : out) c = upper_cased(c);
  return out;
}

}  // namespace vx
