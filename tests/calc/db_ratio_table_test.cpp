// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "calc/db_ratio_table.h"

namespace vx {
namespace {

// Each figure is a two-decimal reading of the true ratio, rounded or cut off,
// held as a single: checked against the ratio itself, not against a copy of
// the list.
void expect_two_decimal_reading(double got, double exact, const char* what, int db) {
  EXPECT_EQ(static_cast<double>(static_cast<float>(got)), got) << what << ' ' << db << " dB";
  const double figure = std::round(got * 100) / 100;
  EXPECT_EQ(static_cast<float>(figure), static_cast<float>(got)) << what << ' ' << db << " dB";
  EXPECT_LE(figure, exact + 0.005) << what << ' ' << db << " dB";
  EXPECT_GT(figure, exact - 0.01) << what << ' ' << db << " dB";
}

TEST(DbRatioTable, HoldsTwoDecimalReadingsOfTheRatiosAsSingles) {
  DbRatioTable t;
  fill_db_ratio_table(t);
  for (int db = 0; db < DbRatioTable::size; ++db) {
    expect_two_decimal_reading(t(db, 0), std::pow(10.0, db / 10.0), "power", db);
    expect_two_decimal_reading(t(0, db), std::pow(10.0, db / 20.0), "voltage", db);
  }
  // Cut off, not rounded: 1 dB of power and 13 dB of voltage.
  EXPECT_EQ(t(1, 0), 1.25);
  EXPECT_EQ(t(0, 13), static_cast<double>(4.46f));
  // Only the first row and column are written.
  for (int p = 1; p < DbRatioTable::size; ++p)
    for (int q = 1; q < DbRatioTable::size; ++q) ASSERT_EQ(t(p, q), 0.0);
}

}  // namespace
}  // namespace vx
