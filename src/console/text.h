#pragma once

#include <string>
#include <string_view>

namespace vx {

// Every text of the system is a byte string in code page 437: one byte, one
// screen cell.
using Text = std::string;
using TextView = std::string_view;

}  // namespace vx
