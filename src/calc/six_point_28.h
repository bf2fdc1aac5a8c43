// SPDX-License-Identifier: MIT
#pragma once

namespace vx {

// The alternating-current options use 6.28 where 2 pi belongs, and always as
// a single: widened it is 6.28000020980835, neither 6.28 nor 2 pi. Every
// formula that needs the factor takes this one value.
inline constexpr float six_point_28 = 6.28f;

static_assert(static_cast<double>(six_point_28) > 6.28 &&
                  static_cast<double>(six_point_28) < 6.2800003,
              "the factor must be the single nearest to 6.28");

}  // namespace vx
