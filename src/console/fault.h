// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "console/text.h"

namespace vx {

// The errors that end the program with a report.
enum class ErrorKind : std::uint8_t {
  division_by_zero,
  overflow,
  type_mismatch,
  illegal_function_call,
};

// The report's text of an error: "Division by zero", "Overflow", ...
TextView error_message(ErrorKind kind);

// The file and line an operation was called from: as a default argument,
// `SourceSite::here()` takes the place of the caller.
struct SourceSite {
  const char* file;
  unsigned line;

  static constexpr SourceSite here(const char* file = __builtin_FILE(),
                                   unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// A place in the program's code, shown in the report as four and four
// hexadecimal digits. The first half is drawn from the source file's name,
// the second is the line, so a place stays the same from build to build.
struct CodePlace {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  static CodePlace of(SourceSite where);
  Text text() const;  // "SSSS:OOOO"

  friend constexpr bool operator==(const CodePlace&, const CodePlace&) = default;
};

// Raised where an operation cannot be carried out. It unwinds to the program
// loop, which writes the report (`fatal_error`); no one else catches it.
struct Fault {
  ErrorKind kind;
  CodePlace place;
};

[[noreturn]] void raise_fault(ErrorKind kind, SourceSite where = SourceSite::here());

// How the program came to its end.
enum class Ending : std::uint8_t {
  normal,        // the farewell from the menu
  error_report,  // a fatal error and its report
  break_report,  // Ctrl+Break or Ctrl+C in a line entry
};

// Thrown by `Console::end_program` once the display has been handed back; the
// program's entry point catches it and exits with the status.
struct ProgramEnded {
  int status = 0;
  Ending ending = Ending::normal;
};

}  // namespace vx
