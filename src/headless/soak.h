// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace vx {

struct SoakOptions {
  std::uint64_t keys = 100'000;  // key presses to feed in all
  std::uint64_t seed = 1;
  double hang_seconds = 10;  // a step that takes longer than this is a hang
};

struct SoakFigures {
  std::uint64_t keys = 0;   // key presses fed
  std::uint64_t ticks = 0;  // timer ticks that passed
  std::uint64_t runs = 0;   // program runs started
  std::uint64_t farewells = 0;
  std::uint64_t error_reports = 0;
  std::uint64_t break_reports = 0;
  double seconds = 0;
  std::string failure;  // empty when every check held

  std::string summary() const;
};

// Feeds the real program random keys of every kind the Console knows, typed
// ahead or pressed while it waits, with timer ticks between, and starts it
// again whenever it ends. After every step it checks the screen and cursor,
// and at every end that the program ended in one of its own ways with its
// own screen. Stops at the first failure.
SoakFigures soak(const SoakOptions& options);

}  // namespace vx
