// SPDX-License-Identifier: MIT
// Operand bits and an operation from the fuzzer, done by the portable
// extended arithmetic and by the x87; any disagreement is a crash. The first
// byte picks the operation and whether the operands are taken as they come
// (patterns the format forbids included) or first widened from a double, a
// single or an integer; the next twenty bytes are the two operands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extended_judge/judge.h"

namespace {

using vx::Extended;
using namespace vx::judge;

Extended operand(const std::uint8_t* bytes, unsigned origin) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  switch (origin) {
    case 1: {
      double d;
      std::memcpy(&d, &significand, sizeof d);
      return Extended::from_double(d);
    }
    case 2: {
      float f;
      const auto low = static_cast<std::uint32_t>(significand);
      std::memcpy(&f, &low, sizeof f);
      return Extended::from_single(f);
    }
    case 3:
      return Extended::from_integer(static_cast<std::int32_t>(significand));
    default:
      return Extended::from_bits(sign_exponent, significand);
  }
}

bool judged(Kind kind, Extended a, Extended b) {
  return kind != Kind::power || (well_formed(a) && well_formed(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (!judge_available) return 0;
  // A short input is padded with zero bytes, so every input is an operation.
  std::uint8_t padded[21] = {};
  const std::uint8_t* data = input;
  if (size < sizeof padded) {
    if (size != 0) std::memcpy(padded, input, size);
    data = padded;
  }
  const auto kind = static_cast<Kind>(data[0] % kind_count);
  const unsigned origin = (data[0] / kind_count) % 4;
  const Extended a = operand(data + 1, origin), b = operand(data + 11, origin);
  if (judged(kind, a, b) && !agree_on(kind, a, b)) {
    std::fprintf(stderr, "mismatch: %s\n", describe(kind, a, b).c_str());
    std::abort();
  }
  // A chain on from there: the rest of the input, eleven bytes at a time (an
  // operation and an operand), is combined with the result so far, which a
  // double cannot hold.
  Extended so_far = (a * b + a) / b;
  for (std::size_t at = 21; at + 11 <= size; at += 11) {
    const auto next_kind = static_cast<Kind>(data[at] % kind_count);
    const Extended c = operand(data + at + 1, 0);
    if (judged(next_kind, so_far, c) && !agree_on(next_kind, so_far, c)) {
      std::fprintf(stderr, "mismatch: %s\n", describe(next_kind, so_far, c).c_str());
      std::abort();
    }
    so_far = so_far * c + so_far;
  }
  return 0;
}
