// SPDX-License-Identifier: MIT
// The PC timer on a real clock, in whole numbers: the same ticks as the
// exact quotient, and the time a wait takes for a number of ticks.
#include "console/pc_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vx {
namespace {

constexpr long double tick_nanos = 65536.0L * 1e9L / 1193182.0L;

TEST(PcTimer, TicksAreTheExactQuotientRoundedDown) {
  EXPECT_EQ(ticks_after(0), 0);
  EXPECT_EQ(ticks_after(54'925'401), 0);  // a tick is 54925401.15 ns
  EXPECT_EQ(ticks_after(54'925'402), 1);
  EXPECT_EQ(ticks_after(1'000'000'000), 18);
  EXPECT_EQ(ticks_after(2'000'000'000), 36);
  EXPECT_EQ(ticks_after(3600LL * 1'000'000'000), 65543);  // an hour
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    // Up to about a year, where an int64 of nanoseconds times the timer's
    // frequency would long have overflowed.
    const std::int64_t nanos =
        static_cast<std::int64_t>(random() % (366ULL * 86400 * 1'000'000'000));
    ASSERT_EQ(ticks_after(nanos), static_cast<Ticks>(std::floor(nanos / tick_nanos))) << nanos;
  }
}

TEST(PcTimer, AWaitForTicksLastsUntilTheyHavePassedAndNoLonger) {
  EXPECT_EQ(nanos_for_ticks(0), 0);
  EXPECT_EQ(nanos_for_ticks(1), 54'925'402);
  for (Ticks t : {Ticks{1}, Ticks{5}, Ticks{36}, Ticks{65543}, Ticks{10'000'000}}) {
    const std::int64_t nanos = nanos_for_ticks(t);
    EXPECT_EQ(nanos, static_cast<std::int64_t>(std::ceil(t * tick_nanos))) << t;
    EXPECT_EQ(ticks_after(nanos), t) << t;
    EXPECT_EQ(ticks_after(nanos - 1), t - 1) << t;
  }
}

}  // namespace
}  // namespace vx
