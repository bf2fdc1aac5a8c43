// SPDX-License-Identifier: MIT
// The number text against the library's shortest exact conversion of the
// same values to 17 significant digits. Run: build/number_format_bench
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "numbers/number_format.h"

namespace {

// Seeded generators fill vectors of 4096 values, and two timed loops turn one value into text per
// iteration, walking the vector in a circle. One loop calls format_number, the other
// std::to_chars. The macro at the end joins a generator and a number type to both loops, so the
// two figures for a set rest on equal values.
constexpr std::size_t set_size = 4096;

// Results as the calculations give them: 10^-12 to 10^12, full significands,
// and a quarter of short decimal entries such as 1.58 or 1592.3567.
template <typename Value>
std::vector<Value> everyday() {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> exponent(-12, 12);
  std::vector<Value> values;
  while (values.size() < set_size) {
    if (values.size() % 4 == 0) {
      values.push_back(static_cast<Value>(static_cast<double>(random() % 100000) / 100.0));
    } else {
      // Drawing the exponent evenly gives each decade the same share; drawing the value itself
      // evenly would put nearly all of them near the top.
      const double v = std::pow(10.0, exponent(random));
      values.push_back(static_cast<Value>(random() % 2 ? v : -v));
    }
  }
  return values;
}

// The largest and smallest normal magnitudes of the kind, full significands.
template <typename Value>
std::vector<Value> extremes() {
  std::mt19937_64 random(2);
  using Bits = std::conditional_t<sizeof(Value) == 8, std::uint64_t, std::uint32_t>;
  constexpr int significand_bits = sizeof(Value) == 8 ? 52 : 23;
  constexpr Bits top_exponent = sizeof(Value) == 8 ? 0x7FE : 0xFE;
  std::vector<Value> values;
  while (values.size() < set_size) {
    const Bits significand = static_cast<Bits>(random()) & ((Bits{1} << significand_bits) - 1);
    // The all-ones exponent field means infinity or NaN and zero means subnormal, so both stay
    // out: a double gets 0x7F7 to 0x7FE or 1 to 8. The sign bit stays clear.
    const Bits exponent = random() % 2 ? top_exponent - random() % 8 : 1 + random() % 8;
    values.push_back(
        std::bit_cast<Value>(static_cast<Bits>(exponent << significand_bits) | significand));
  }
  return values;
}

template <typename Value>
std::vector<Value> subnormals() {
  std::mt19937_64 random(3);
  using Bits = std::conditional_t<sizeof(Value) == 8, std::uint64_t, std::uint32_t>;
  constexpr int significand_bits = sizeof(Value) == 8 ? 52 : 23;
  std::vector<Value> values;
  while (values.size() < set_size) {
    const Bits significand = static_cast<Bits>(random()) & ((Bits{1} << significand_bits) - 1);
    // With the exponent field zero the bits are a subnormal, but a zero significand would be 0.0,
    // so it is dropped and drawn again.
    if (significand != 0) values.push_back(std::bit_cast<Value>(significand));
  }
  return values;
}

template <typename Value>
void format_number_on(benchmark::State& state, const std::vector<Value>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vx::format_number(values[i]));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

template <typename Value>
void to_chars_on(benchmark::State& state, const std::vector<Value>& values) {
  // The longest text, such as -1.2345678901234567e-308, takes 24 characters, so 32 suffice.
  char text[32];
  std::size_t i = 0;
  for (auto _ : state) {
    auto result =
        std::to_chars(text, text + sizeof text, values[i], std::chars_format::scientific, 16);
    benchmark::DoNotOptimize(result);
    // The result holds just an end pointer and an error code, so the characters need their own
    // guard against being optimized away.
    benchmark::DoNotOptimize(text);
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// The library may call a benchmark function several times to settle the iteration count; the
// static builds the set once, before the timed loop. The last BENCHMARK takes its semicolon from
// the place of use.
#define VX_NUMBER_BENCH(set, kind)                                  \
  void format_number_##kind##_##set(benchmark::State& state) {      \
    static const auto values = set<kind>();                         \
    format_number_on(state, values);                                \
  }                                                                 \
  void to_chars_17_digits_##kind##_##set(benchmark::State& state) { \
    static const auto values = set<kind>();                         \
    to_chars_on(state, values);                                     \
  }                                                                 \
  BENCHMARK(format_number_##kind##_##set);                          \
  BENCHMARK(to_chars_17_digits_##kind##_##set)

VX_NUMBER_BENCH(everyday, double);
VX_NUMBER_BENCH(extremes, double);
VX_NUMBER_BENCH(subnormals, double);
VX_NUMBER_BENCH(everyday, float);
VX_NUMBER_BENCH(extremes, float);
VX_NUMBER_BENCH(subnormals, float);

}  // namespace

BENCHMARK_MAIN();
