// SPDX-License-Identifier: MIT
#include "calc/db_ratio_table.h"

namespace vx {

namespace {

// Two-decimal figures as the reference lists them, several cut off rather than
// rounded (1 dB of power is 1.25, not 1.26). They are single-precision
// constants, so each cell holds the single nearest to its figure.
constexpr float power_ratios[DbRatioTable::size] = {
    1.0f,   1.25f,  1.58f,  1.99f,  2.51f,  3.16f,  3.98f,  5.01f, 6.31f,  7.94f, 10.0f,
    12.59f, 15.85f, 19.95f, 25.12f, 31.62f, 39.81f, 50.12f, 63.1f, 79.43f, 100.0f};
constexpr float voltage_ratios[DbRatioTable::size] = {
    1.0f,  1.12f, 1.25f, 1.41f, 1.58f, 1.77f, 1.99f, 2.23f, 2.51f, 2.81f, 3.16f,
    3.54f, 3.98f, 4.46f, 5.01f, 5.62f, 6.31f, 7.08f, 7.94f, 8.91f, 10.0f};

}  // namespace

void fill_db_ratio_table(DbRatioTable& table) {
  for (int p = 0; p < DbRatioTable::size; ++p) table(p, 0) = power_ratios[p];
  for (int q = 0; q < DbRatioTable::size; ++q) table(0, q) = voltage_ratios[q];
}

}  // namespace vx
