// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vx {

// `capability` with its terminfo padding ($<...>) left out: for bytes a signal
// handler writes raw, where nothing can be padded. Text that only looks like
// padding (no digits, no closing >) stays.
inline std::string without_padding(std::string_view capability) {
  std::string out;
  for (std::size_t i = 0; i < capability.size(); ++i) {
    if (capability.substr(i, 2) == "$<") {
      // A delay: digits with at most one point, then * and / in any order.
      std::size_t end = i + 2;
      bool digits = false;
      while (end < capability.size() &&
             ((capability[end] >= '0' && capability[end] <= '9') || capability[end] == '.' ||
              capability[end] == '*' || capability[end] == '/')) {
        digits = digits || (capability[end] >= '0' && capability[end] <= '9');
        ++end;
      }
      if (digits && end < capability.size() && capability[end] == '>') {
        i = end;
        continue;
      }
    }
    out += capability[i];
  }
  return out;
}

}  // namespace vx
