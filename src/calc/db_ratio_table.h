// SPDX-License-Identifier: MIT
#pragma once

#include <array>

namespace vx {

// The power ratios (first column, cell (dB, 0)) and the voltage ratios (first
// row, cell (0, dB)) of 0 to 20 dB. The other cells stay 0 and are never read.
struct DbRatioTable {
  static constexpr int size = 21;
  std::array<std::array<double, size>, size> cells{};

  double& operator()(int p, int q) { return cells[p][q]; }
  double operator()(int p, int q) const { return cells[p][q]; }

  friend bool operator==(const DbRatioTable&, const DbRatioTable&) = default;
};

void fill_db_ratio_table(DbRatioTable& table);

}  // namespace vx
