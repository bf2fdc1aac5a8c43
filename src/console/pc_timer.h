// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/device.h"

namespace vx {

// The PC system timer counts 1193182 Hz down by 65536: a tick lasts about
// 54.9 ms. Devices on a real clock turn their nanoseconds into ticks with
// these, in whole numbers so that every platform counts alike.
inline constexpr std::int64_t pc_timer_hz = 1193182;
inline constexpr std::int64_t pc_timer_divisor = 65536;

// The whole ticks that have passed after `nanos` (0 or more) nanoseconds.
constexpr Ticks ticks_after(std::int64_t nanos) {
  constexpr std::int64_t second = 1'000'000'000;
  // The timer's input cycles, rounded down; the part of a cycle dropped can
  // never carry the count over a tick.
  const std::int64_t cycles = nanos / second * pc_timer_hz + nanos % second * pc_timer_hz / second;
  return cycles / pc_timer_divisor;
}

// The nanoseconds, rounded up, until `ticks` (0 or more) ticks have passed.
constexpr std::int64_t nanos_for_ticks(Ticks ticks) {
  constexpr std::int64_t second = 1'000'000'000;
  const std::int64_t cycles = ticks * pc_timer_divisor;
  return cycles / pc_timer_hz * second +
         (cycles % pc_timer_hz * second + pc_timer_hz - 1) / pc_timer_hz;
}

}  // namespace vx
