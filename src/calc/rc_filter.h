// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/console.h"

namespace vx {

// The values of options M and N. Each run sets every value it reads.
struct RcFilterValues {
  std::int16_t C = 0;  // picofarad
  std::int16_t R = 0;  // ohm
  double Fg = 0;       // hertz, a tenth of the figure printed

  friend bool operator==(const RcFilterValues&, const RcFilterValues&) = default;
};

// Option M: the diagram of an RC high-pass filter and its corner frequency.
void high_pass_filter_option(Console& console, RcFilterValues& values);

// Option N: the diagram of an RC low-pass filter and its corner frequency.
void low_pass_filter_option(Console& console, RcFilterValues& values);

}  // namespace vx
