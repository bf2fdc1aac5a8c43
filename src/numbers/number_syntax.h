// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/text.h"

namespace vx {

// What reading a number out of a text found. The scan stops at the first
// character that cannot continue the number; it never fails on what follows.
struct NumberScan {
  enum class Fault : std::uint8_t {
    none,
    overflow,        // beyond the double range, or an &H/&O form wider than 32 bits
    misplaced_mark,  // a % or & behind a number it does not fit
  };

  double value = 0;  // the nearest double; 0 without mantissa digits or with a fault
  Fault fault = Fault::none;
  bool plain_integer = true;  // no point and no exponent letter (the & forms are plain)
  bool based = false;         // an &H, &O or & form
  char type_mark = 0;         // '#', '!', '%', '&', or 0 for none
  std::size_t end = 0;        // behind the number and its type mark
  std::size_t rest = 0;       // behind the blanks after `end`: an entry must end here
};

// Reads the number at the start of `text` by the program's number syntax:
// leading blanks, &H/&O/& integers, or a decimal number whose inner blanks
// are ignored; the first 18 significant digits make up the value.
NumberScan scan_number(TextView text);

// How a typed entry fails to give a value of its kind.
enum class EntryFault : std::uint8_t {
  none,
  invalid,        // something other than blanks follows the number: "Redo from start"
  overflow,       // too large for the kind: "Overflow"
  type_mismatch,  // a misplaced type mark: "Type mismatch"
};

template <class T>
struct EntryValue {
  T value{};
  EntryFault fault = EntryFault::none;
};

// The value of a whole entry as a double, a single or a 16-bit integer (T is
// double, float or std::int16_t): the double of the scan, rounded to a single
// (ties to even) or to an integer (ties to even), within the kind's range.
template <class T>
EntryValue<T> entry_value(TextView text);

}  // namespace vx
