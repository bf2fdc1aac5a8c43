// SPDX-License-Identifier: MIT
#pragma once

#include <span>

#include "console/fault.h"
#include "numbers/arithmetic.h"

namespace vx {

// The totals of the resistor and capacitor lists, over the values the list
// counted (two to five, the first first).

// The sum, carried wide throughout and rounded once, where it is printed.
Wide wide_sum(std::span<const double> values);

// The sum of the reciprocals as the lists keep it: the first two added wide
// and stored as a double, then each later value's reciprocal added in front
// of the stored sum and the sum stored again, which can decide the total's
// last digit. A later value of zero adds nothing. A fault in storing it is
// reported at `where`, the option's own place.
double stored_reciprocal_sum(std::span<const double> values, SourceSite where = SourceSite::here());

}  // namespace vx
