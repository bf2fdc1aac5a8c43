#include <gtest/gtest.h>

#include "calc/db_ratio_table.h"

namespace vx {
namespace {

TEST(DbRatioTable, HoldsTheListedFiguresAsSingles) {
  DbRatioTable t;
  fill_db_ratio_table(t);
  EXPECT_EQ(t(0, 0), 1.0);
  EXPECT_EQ(t(20, 0), 100.0);
  EXPECT_EQ(t(0, 20), 10.0);
  EXPECT_EQ(t(3, 0), static_cast<double>(1.99f));
  EXPECT_EQ(t(2, 0), 1.5800000429153442);
  EXPECT_EQ(t(0, 1), 1.1200000047683716);
  EXPECT_EQ(t(18, 0), 63.099998474121094);
  // Cut off, not rounded: 1 dB of power and 13 dB of voltage.
  EXPECT_EQ(t(1, 0), 1.25);
  EXPECT_EQ(t(0, 13), static_cast<double>(4.46f));
  // Only the first row and column are written.
  for (int p = 1; p < DbRatioTable::size; ++p)
    for (int q = 1; q < DbRatioTable::size; ++q) ASSERT_EQ(t(p, q), 0.0);
}

}  // namespace
}  // namespace vx
