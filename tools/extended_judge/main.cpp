// SPDX-License-Identifier: MIT
// voltamperix-extended-judge: the portable extended arithmetic against the
// x87, on many random operations, and the speed of both.
//
//   voltamperix-extended-judge [--operations N] [--seed S] [--threads T] [--no-speed]
//
// Prints the operations compared and the mismatches by kind (the first few
// mismatches in full), then operations per second of each side. Exits 1 on
// any mismatch, 2 where the hardware cannot judge.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extended_judge/judge.h"

namespace {

using vx::Extended;
using namespace vx::judge;

// Checks the portable arithmetic on worker threads, prints a table by kind, then times both sides
// on one thread. The parsed options go to compare, where the workers count into tallies of their
// own and add them to a shared total under a mutex. The speed part starts after the workers have
// been joined, so they do not disturb its timings. It uses its own operands and leaves the exit
// status alone.
struct Options {
  std::uint64_t operations = 100'000'000;
  std::uint64_t seed = 1;
  unsigned threads = 4;
  bool speed = true;
};

// An option that comes last without its value falls through to the usage branch, just as an
// unknown one does. Text that is not a number reads as 0.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--operations" && has_value) {
      o.operations = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && has_value) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--threads" && has_value) {
      // Zero becomes 1 because compare divides by the thread count.
      o.threads = static_cast<unsigned>(std::max(1ull, std::strtoull(argv[++i], nullptr, 10)));
    } else if (arg == "--no-speed") {
      o.speed = false;
    } else {
      std::fprintf(stderr, "usage: %s [--operations N] [--seed S] [--threads T] [--no-speed]\n",
                   argv[0]);
      std::exit(64);
    }
  }
  return o;
}

// The shares differ by at most one: 10 operations on 4 threads give 3, 3, 2 and 2. The operands
// depend on the thread count as well as the seed, so repeating a run takes the same values of
// both.
Tally compare(const Options& o) {
  Tally total;
  std::mutex lock;
  unsigned shown = 0;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < o.threads; ++t) {
    // t is captured by value because the loop changes it while workers start. The rest is captured
    // by reference and stays alive until the joins below.
    workers.emplace_back([&, t] {
      // Each thread a seed of its own and its share of the operations.
      const std::uint64_t share = o.operations / o.threads + (t < o.operations % o.threads);
      Tally mine;
      // The multiplier keeps neighbouring seeds apart: seed 1 gives its threads 1000003, 1000004
      // and so on, seed 2 starts at 2000006.
      run_random(o.seed * 1000003 + t, share, mine, [&](const std::string& what) {
        const std::lock_guard<std::mutex> hold(lock);
        // The limit of 20 is shared by all threads, and the lock also covers the counter. Later
        // mismatches still count in the tally.
        if (shown++ < 20) std::printf("mismatch: %s\n", what.c_str());
      });
      // Taken once per worker, after run_random has returned. The callback's lock is released by
      // then, which matters because the mutex is not recursive.
      const std::lock_guard<std::mutex> hold(lock);
      for (int k = 0; k < kind_count; ++k) {
        total.compared[k] += mine.compared[k];
        total.mismatched[k] += mine.mismatched[k];
      }
    });
  }
  // The joins must come before the return: the workers write to total and use the mutex, both
  // locals here.
  for (std::thread& w : workers) w.join();
  return total;
}

// --- Speed -------------------------------------------------------------------

constexpr std::size_t pool = 4096;

// Index i means the same operand pair in all four vectors: a and b hold the portable form, x and y
// the hardware form of the same values.
struct Pairs {
  std::vector<Extended> a, b;
  std::vector<long double> x, y;
};

// Ordinary operands, as the calculations see them: finite, nonzero, of
// moderate size, both signs.
Pairs ordinary_pairs() {
  Pairs p;
  // Built from a constant, not from --seed, so the option does not change what the speed part
  // measures.
  OperandSource source(7);
  while (p.a.size() < pool) {
    const Extended a = source.next(), b = source.next();
    const auto moderate = [](Extended v) {
      // Leaves true exponents from -199 to 199, so sums, products and quotients of two operands
      // stay well inside the range, and to_double neither overflows nor underflows.
      const int e = v.biased_exponent();
      return v.is_finite() && !v.is_zero() && e > 16383 - 200 && e < 16383 + 200;
    };
    // One unsuitable operand drops the whole pair, which keeps the vectors in step.
    if (!moderate(a) || !moderate(b)) continue;
    p.a.push_back(a);
    p.b.push_back(b);
    p.x.push_back(hardware(a));
    p.y.push_back(hardware(b));
  }
  return p;
}

// The body must do exactly pool operations per call, as that is what gets counted. The clock is
// read once per batch, so its cost is spread over 4096 operations. For example, 1000 batches in
// 0.4 s give 10,240,000 per second.
template <typename Body>
double operations_per_second(Body&& body) {
  using Clock = std::chrono::steady_clock;
  std::uint64_t done = 0;
  const auto start = Clock::now();
  double seconds = 0;
  // Starting from 0 seconds makes the body run at least once. The last batch may overshoot, but
  // the division uses the time really elapsed.
  while (seconds < 0.4) {
    body();
    done += pool;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return static_cast<double>(done) / seconds;
}

// Every result lands in memory, so neither side's work can be left out.
volatile std::uint64_t checksum_sink;

void measure_speed() {
  const Pairs p = ordinary_pairs();
  std::vector<Extended> out(pool);
  std::vector<long double> hout(pool);
  std::vector<double> dout(pool);
  struct Row {
    const char* name;
    double portable, hardware;
  };
  std::vector<Row> rows;
  const auto row = [&](const char* name, auto&& portable_op, auto&& hardware_op) {
    const double a = operations_per_second([&] {
      for (std::size_t i = 0; i < pool; ++i) portable_op(i);
    });
    const double b = operations_per_second([&] {
      for (std::size_t i = 0; i < pool; ++i) hardware_op(i);
    });
    rows.push_back({name, a, b});
  };
  row(
      "add", [&](std::size_t i) { out[i] = p.a[i] + p.b[i]; },
      [&](std::size_t i) { hout[i] = p.x[i] + p.y[i]; });
  row(
      "multiply", [&](std::size_t i) { out[i] = p.a[i] * p.b[i]; },
      [&](std::size_t i) { hout[i] = p.x[i] * p.y[i]; });
  row(
      "divide", [&](std::size_t i) { out[i] = p.a[i] / p.b[i]; },
      [&](std::size_t i) { hout[i] = p.x[i] / p.y[i]; });
  // The operands have both signs, so squaring gives the root a positive argument. The row's time
  // therefore includes a multiplication on both sides.
  row(
      "sqrt", [&](std::size_t i) { out[i] = sqrt(p.a[i] * p.a[i]); },
      [&](std::size_t i) { hout[i] = std::sqrt(p.x[i] * p.x[i]); });
  row(
      "to_double", [&](std::size_t i) { dout[i] = p.a[i].to_double(); },
      [&](std::size_t i) { dout[i] = static_cast<double>(p.x[i]); });
  row(
      "chain (a*b+a)/b", [&](std::size_t i) { out[i] = (p.a[i] * p.b[i] + p.a[i]) / p.b[i]; },
      [&](std::size_t i) { hout[i] = (p.x[i] * p.y[i] + p.x[i]) / p.y[i]; });
  // Reads what the last writers left: the chain results in out and hout, the hardware conversions
  // in dout. The sum may wrap, as its value has no meaning beyond being stored.
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < pool; ++i) {
    std::uint64_t d;
    // Copies the bits of the double, which a pointer cast could not do within the aliasing rules.
    std::memcpy(&d, &dout[i], sizeof d);
    sum += out[i].significand() + portable(hout[i]).significand() + d;
  }
  checksum_sink = sum;

  std::printf("\nspeed (operations per second, one thread, %zu ordinary operand pairs)\n", pool);
  std::printf("  %-18s %16s %16s %8s\n", "operation", "portable", "hardware", "ratio");
  for (const Row& r : rows) {
    // A ratio of 2.00 means the hardware does twice as many operations per second.
    std::printf("  %-18s %16.0f %16.0f %8.2f\n", r.name, r.portable, r.hardware,
                r.hardware / r.portable);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  // Checked after parsing, so a bad command line exits with 64 even where nothing can be judged.
  if (!judge_available) {
    std::puts("long double is not the 80-bit extended format here: nothing to judge");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const Tally tally = compare(o);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-12s %14s %10s\n", "kind", "compared", "mismatched");
  for (int k = 0; k < kind_count; ++k) {
    std::printf("%-12s %14llu %10llu\n", kind_name(static_cast<Kind>(k)),
                static_cast<unsigned long long>(tally.compared[k]),
                static_cast<unsigned long long>(tally.mismatched[k]));
  }
  std::printf("%-12s %14llu %10llu   (seed %llu, %u threads, %.1f s)\n", "all",
              static_cast<unsigned long long>(tally.total_compared()),
              static_cast<unsigned long long>(tally.total_mismatched()),
              static_cast<unsigned long long>(o.seed), o.threads, seconds);
  if (o.speed) measure_speed();
  return tally.total_mismatched() == 0 ? 0 : 1;
}
