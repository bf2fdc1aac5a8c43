// SPDX-License-Identifier: MIT
#include "menu/command_line.h"

#include <cerrno>
#include <cstring>

#include "console/outside_text.h"

#ifndef VX_VERSION
#error "VX_VERSION must be defined by the build"
#endif

namespace vx {

const char* const program_version_line = "VoltAmperix " VX_VERSION;

namespace {

void write_help(const PlatformHelp& platform, std::FILE* out) {
  std::fprintf(out,
               "Usage: voltamperix [--help | --version]\n"
               "\n"
               "A full-screen calculator for electronics work: Ohm's law and power,\n"
               "resistor and capacitor networks, reactance, RC filters, parallel LC\n"
               "circuits, decibels and air coils, on an 80 by 25 text screen driven by\n"
               "the keyboard alone. Run it without arguments in %s of at least\n"
               "80 by 24; it takes no others.\n"
               "\n"
               "  --help     show this help and exit\n"
               "  --version  show the name and version and exit\n"
               "\n"
               "%s"
               "\n"
               "The manual: %s\n",
               platform.screen, platform.keys, platform.manual);
}

// The answer is the program's whole output: a full disk or a closed standard
// output must not pass for success. The reason is the errno of the write that
// failed, whether it failed while writing or at the flush; errno was cleared
// before the writing, so the reason is given only when known.
int closed_cleanly(std::FILE* out, std::FILE* err) {
  const bool flushed = std::fflush(out) == 0;
  int reason = errno;
  bool ok = flushed && !std::ferror(out);
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok) return 0;
  if (reason != 0)
    std::fprintf(err, "voltamperix: write error: %s\n", std::strerror(reason));
  else
    std::fputs("voltamperix: write error\n", err);
  return 1;
}

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv,
                                       const PlatformHelp& platform, std::FILE* out,
                                       std::FILE* err) {
  if (argc < 2) return std::nullopt;
  const auto is = [](const char* argument, const char* name) {
    return std::strcmp(argument, name) == 0;
  };
  for (int i = 1; i < argc; ++i) {
    if (!is(argv[i], "--help") && !is(argv[i], "--version")) {
      std::fprintf(err, "voltamperix: unknown argument \"%s\" (try voltamperix --help)\n",
                   quoted_outside(argv[i]).c_str());
      std::fclose(out);  // nothing written, nothing to check
      return 1;
    }
  }
  if (argc > 2) {
    std::fputs("voltamperix: --help and --version each stand alone\n", err);
    std::fclose(out);
    return 1;
  }
  errno = 0;
  if (is(argv[1], "--help"))
    write_help(platform, out);
  else
    std::fprintf(out, "%s\n", program_version_line);
  return closed_cleanly(out, err);
}

}  // namespace vx
