#include "menu/command_line.h"

#include <cstring>

#ifndef VX_VERSION
#error "VX_VERSION must be defined by the build"
#endif

namespace vx {

const char* const program_version_line = "VoltAmperix " VX_VERSION;

namespace {

constexpr const char* help_text =
    "Usage: voltamperix [--help | --version]\n"
    "\n"
    "A full-screen calculator for electronics work: Ohm's law and power,\n"
    "resistor and capacitor networks, reactance, RC filters, parallel LC\n"
    "circuits, decibels and air coils, on an 80 by 25 text screen driven by\n"
    "the keyboard alone. Run it without arguments in a terminal of at least\n"
    "80 by 24; it takes no others.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the name and version and exit\n"
    "\n"
    "Terminals have no Ctrl+Break key: Ctrl+Alt+C stands for it, and so does\n"
    "Ctrl+Pause where the terminal reports every key, and a SIGINT sent to the\n"
    "program. Ctrl+C is an ordinary key outside a line entry.\n"
    "\n"
    "The manual: man voltamperix\n";

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv, std::FILE* out,
                                       std::FILE* err) {
  if (argc < 2) return std::nullopt;
  const auto is = [](const char* argument, const char* name) {
    return std::strcmp(argument, name) == 0;
  };
  for (int i = 1; i < argc; ++i) {
    if (!is(argv[i], "--help") && !is(argv[i], "--version")) {
      std::fprintf(err, "voltamperix: unknown argument \"%s\" (try voltamperix --help)\n", argv[i]);
      return 1;
    }
  }
  if (argc > 2) {
    std::fputs("voltamperix: --help and --version each stand alone\n", err);
    return 1;
  }
  if (is(argv[1], "--help"))
    std::fputs(help_text, out);
  else
    std::fprintf(out, "%s\n", program_version_line);
  return 0;
}

}  // namespace vx
