// SPDX-License-Identifier: MIT
// A short soak of the whole program with random keys; the long one runs with
// the sanitizer build.
#include <gtest/gtest.h>

#include "headless/soak.h"

namespace vx {
namespace {

TEST(Soak, RandomKeysNeverBreakTheProgram) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    const SoakFigures figures = soak({.keys = 20'000, .seed = seed});
    EXPECT_EQ(figures.failure, "") << figures.summary();
    EXPECT_EQ(figures.keys, 20'000u);
    EXPECT_GT(figures.runs, 1u) << "the program should end and start again";
  }
}

}  // namespace
}  // namespace vx
