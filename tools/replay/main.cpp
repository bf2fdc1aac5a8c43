// SPDX-License-Identifier: MIT
// voltamperix-replay: runs the calculator on the headless device with a key
// script from a file or standard input and prints the screen it leaves.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "headless/key_script.h"
#include "headless/replay.h"
#include "headless/screen_svg.h"

namespace {

// Turns the command line into flags and a script source, runs the script through vx::replay and
// prints the final screen as text, JSON or SVG. With --each a callback also prints a JSON line
// during the run, ahead of the final one. Refusals go to standard error and become exit status 2,
// while reports go to standard output, which is flushed and checked before success is returned.
constexpr const char* usage =
    "usage: voltamperix-replay [--attrs] [--json | --each | --svg] [SCRIPT-FILE]\n"
    "Runs the calculator with the keys of the script (read from standard input\n"
    "when no file is given, or the file is -) until the program ends or waits\n"
    "for a key the script does not have, and prints the screen it leaves: the\n"
    "25 rows, the cursor, the bells rung and how the program ended.\n"
    "\n"
    "  --attrs     add the colours of every cell\n"
    "  --json      print one JSON object: schema, option, rows, cursor, bells,\n"
    "              numbers, ending, and colours with --attrs\n"
    "  --each      print the same on one line after every option that ends,\n"
    "              then once more where the run stops (JSON Lines)\n"
    "  --svg       draw the screen as an SVG picture\n"
    "  --help, -h  print this text\n"
    "  --          end the options: the next argument is the file\n"
    "\n"
    "Exit status: 0 when the script was run, 2 when the script, the file or\n"
#ifdef _WIN32
    // The zip holds the README and the manual as texts beside the programs.
    "the command line is wrong. The key notation and the JSON members are in\n"
    "voltamperix-replay.txt, next to voltamperix-replay.exe.\n";
#else
    "the command line is wrong. The key notation and the JSON members are in\n"
    "the README and the manual page voltamperix-replay(1).\n";
#endif

// Callers escape whatever the message quotes of the user's bytes.
int refuse(const std::string& message) {
  // The message is an argument and not the format, so a percent sign in it prints as it is. The
  // status is returned so that callers can print and leave in one statement.
  std::fprintf(stderr, "voltamperix-replay: %s\n", message.c_str());
  return 2;
}

int refuse_usage(const std::string& message) {
  refuse(message);
  std::fputs("Try 'voltamperix-replay --help'.\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vx::ReplayReportOptions options;
  bool svg = false;
  bool json = false;
  bool each = false;
  const char* path = nullptr;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone - is too short to count as an option and becomes the path, meaning standard input.
    // After -- even a name such as -x is taken as the file.
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--attrs") {
        options.attributes = true;
      } else if (arg == "--svg") {
        svg = true;
      } else if (arg == "--json") {
        json = true;
      } else if (arg == "--each") {
        each = true;
      } else if (arg == "--help" || arg == "-h") {
        std::fputs(usage, stdout);
        // Help ends the run at once, ignoring later arguments. Flushing here brings out a write
        // error while it can still change the status.
        return std::fflush(stdout) == 0 ? 0 : refuse(std::strerror(errno));
      } else if (arg == "--") {
        options_end = true;
      } else {
        return refuse_usage("unknown option '" + vx::escaped(arg) + "'");
      }
    } else if (!path) {
      path = argv[i];
    } else {
      return refuse_usage("one script file at most");
    }
  }
  // Counts different flags, not occurrences: --json --svg adds up to 2 and is refused, --json
  // --json stays 1.
  if (int{json} + int{each} + int{svg} > 1)
    return refuse_usage("--json, --each and --svg exclude each other");

  // The script is read as the program comes to its keys.
  std::ios::sync_with_stdio(false);
  // Declared outside the branch so that the open file outlives it: script only points to a buffer,
  // and replay reads through it later.
  std::filebuf file;
  // Fetched after sync_with_stdio, since that call may give std::cin another buffer.
  std::streambuf* script = std::cin.rdbuf();
  if (path && std::string_view(path) != "-") {
    // With an error code the check does not throw. A missing file gives false here and is reported
    // by the open below.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))  // which would read as an empty script
      return refuse("cannot read " + vx::escaped(path) + ": " + std::strerror(EISDIR));
    if (!file.open(path, std::ios::in | std::ios::binary))
      return refuse("cannot read " + vx::escaped(path) + ": " + std::strerror(errno));
    script = &file;
  }
  try {
    // Set before the run because the callback and the final report share these options, and both
    // must keep to one line per object.
    if (each) options.one_line = true;
    std::function<void(const vx::ReplayRun&, char)> after_option;
    if (each) {
      after_option = [&](const vx::ReplayRun& run, char letter) {
        std::fputs(vx::replay_json(run, options, letter).c_str(), stdout);
      };
    }
    // Callback lines are written while this runs, so a script error found later can follow lines
    // already printed.
    const vx::ReplayRun run = vx::replay(*script, after_option);
    // The --each case shares the JSON form but passes no letter here, as this last object stands
    // for where the run stopped.
    const std::string out = svg ? vx::screen_svg(run.device->display(), run.device->cursor())
                            : json || each ? vx::replay_json(run, options)
                                           : vx::replay_report(run, options);
    std::fputs(out.c_str(), stdout);
  } catch (const vx::ScriptError& e) {
    return refuse(e.what());
  }
  // The results of fputs are ignored above. The flush finds errors in text still buffered, and
  // ferror those from earlier writes.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    return refuse(std::string("cannot write the report: ") + std::strerror(errno));
  return 0;
}
