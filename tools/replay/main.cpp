// voltamperix-replay: runs the calculator on the headless device with a key
// script from a file or standard input and prints the screen it leaves.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "headless/replay.h"
#include "headless/screen_svg.h"

int main(int argc, char** argv) {
  vx::ReplayReportOptions options;
  bool svg = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--attrs") == 0) {
      options.attributes = true;
    } else if (std::strcmp(argv[i], "--svg") == 0) {
      svg = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts(
          "usage: voltamperix-replay [--attrs] [SCRIPT-FILE]\n"
          "Runs the calculator with the key script (standard input when no file is\n"
          "given) and prints the 25 screen rows, the cursor, the bells and how the\n"
          "program ended. --attrs adds the colours of every cell.");
      return 0;
    } else if (!path) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "voltamperix-replay: one script file at most\n");
      return 2;
    }
  }
  std::stringstream script;
  if (path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "voltamperix-replay: cannot read %s\n", path);
      return 2;
    }
    script << file.rdbuf();
  } else {
    script << std::cin.rdbuf();
  }
  try {
    const vx::ReplayRun run = vx::replay(script.str());
    const std::string out = svg ? vx::screen_svg(run.device->display(), run.device->cursor())
                                : vx::replay_report(run, options);
    std::fputs(out.c_str(), stdout);
  } catch (const vx::ScriptError& e) {
    std::fprintf(stderr, "voltamperix-replay: %s\n", e.what());
    return 2;
  }
  return 0;
}
