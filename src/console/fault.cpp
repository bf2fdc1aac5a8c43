// SPDX-License-Identifier: MIT
#include "console/fault.h"

#include <cstdio>
#include <string_view>

namespace vx {

// Supplies the wording and the address of an error report. raise_fault throws the error kind with
// a CodePlace, which is computed from the source file's name and line number.
TextView error_message(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::division_by_zero:
      return "Division by zero";
    case ErrorKind::overflow:
      return "Overflow";
    case ErrorKind::type_mismatch:
      return "Type mismatch";
    case ErrorKind::illegal_function_call:
      return "Illegal function call";
  }
  return "Unprintable error";
}

CodePlace CodePlace::of(SourceSite where) {
  // Only the file's own name counts, not the folder it was built in.
  std::string_view file = where.file;
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return {static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF)),
          static_cast<std::uint16_t>(where.line)};
}

Text CodePlace::text() const {
  char buffer[10];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", segment, offset);
  return buffer;
}

void raise_fault(ErrorKind kind, SourceSite where) {
  throw Fault{kind, CodePlace::of(where)};
}

}  // namespace vx
