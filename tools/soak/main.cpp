// SPDX-License-Identifier: MIT
// voltamperix-soak: feeds the real program long random key scripts on the
// headless device and checks every step; prints its figures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "headless/soak.h"

int main(int argc, char** argv) {
  vx::SoakOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keys" && i + 1 < argc) {
      options.keys = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && i + 1 < argc) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: voltamperix-soak [--keys N] [--seed S]\n");
      return 2;
    }
  }
  const vx::SoakFigures figures = vx::soak(options);
  std::fputs(figures.summary().c_str(), stdout);
  return figures.failure.empty() ? 0 : 1;
}
