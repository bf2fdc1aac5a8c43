// SPDX-License-Identifier: MIT
#include "calc/network_sums.h"

namespace vx {

// The total starts from the first value, so the span must hold at least one.
Wide wide_sum(std::span<const double> values) {
  Wide total = values[0];
  for (std::size_t k = 1; k < values.size(); ++k) total = total + values[k];
  return total;
}

// Needs two or more values, the first two nonzero, since only later ones are tested: 2, 4, 0, 4
// gives 0.75, skips the 0, ends at 1.
double stored_reciprocal_sum(std::span<const double> values, SourceSite where) {
  double sum = to_double(Wide(1) / values[0] + Wide(1) / values[1], where);
  for (std::size_t k = 2; k < values.size(); ++k)
    if (values[k] != 0) sum = to_double(Wide(1) / values[k] + sum, where);
  return sum;
}

}  // namespace vx
