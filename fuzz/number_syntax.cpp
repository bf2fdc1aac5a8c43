// SPDX-License-Identifier: MIT
// Random texts through the number syntax. Checks that the scan stays inside
// the text, that parse_number and the entries agree with it, that the rest of
// a text never changes the number at its start, that blanks inside a decimal
// number change nothing, and that the values are those of the C library's
// own conversions wherever those apply.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "line_entry/line_entry.h"
#include "numbers/number_syntax.h"

namespace {

using vx::EntryFault;
using vx::NumberScan;
using vx::Text;
using vx::TextView;

void check(bool condition) {
  if (!condition) std::abort();
}

bool same_double(double a, double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

bool same_scan(const NumberScan& a, const NumberScan& b) {
  return same_double(a.value, b.value) && a.fault == b.fault &&
         a.plain_integer == b.plain_integer && a.based == b.based && a.type_mark == b.type_mark;
}

std::size_t first_nonblank(TextView text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// parse_number's answer: a value, or the error it ends the program with.
struct Parsed {
  double value = 0;
  bool faulted = false;
  vx::ErrorKind kind{};
};

Parsed parse(TextView text) {
  Parsed p;
  try {
    p.value = vx::parse_number(text);
  } catch (const vx::Fault& fault) {
    p.faulted = true;
    p.kind = fault.kind;
  }
  return p;
}

void check_parse_agrees(TextView text, const NumberScan& scan) {
  const Parsed p = parse(text);
  switch (scan.fault) {
    case NumberScan::Fault::none:
      check(!p.faulted && same_double(p.value, scan.value));
      break;
    case NumberScan::Fault::overflow:
      check(p.faulted && p.kind == vx::ErrorKind::overflow);
      break;
    case NumberScan::Fault::misplaced_mark:
      check(p.faulted && p.kind == vx::ErrorKind::type_mismatch);
      break;
  }
}

void check_entries_agree(TextView text, const NumberScan& scan) {
  const auto d = vx::entry_value<double>(text);
  const auto s = vx::entry_value<float>(text);
  const auto i = vx::entry_value<std::int16_t>(text);
  if (scan.rest != text.size()) {
    check(d.fault == EntryFault::invalid && s.fault == EntryFault::invalid &&
          i.fault == EntryFault::invalid);
    return;
  }
  if (scan.fault != NumberScan::Fault::none) {
    const EntryFault expected = scan.fault == NumberScan::Fault::overflow
                                    ? EntryFault::overflow
                                    : EntryFault::type_mismatch;
    check(d.fault == expected && s.fault == expected && i.fault == expected);
    return;
  }
  check(d.fault == EntryFault::none && same_double(d.value, scan.value));
  // The narrower kinds fail only for values beyond their range.
  if (s.fault == EntryFault::none) {
    const double error = std::fabs(static_cast<double>(s.value) - scan.value);
    check(std::isfinite(s.value) && error <= std::fmax(std::fabs(scan.value) * 0x1p-24, 0x1p-150));
  } else {
    check(s.fault == EntryFault::overflow && std::fabs(scan.value) > FLT_MAX);
  }
  if (i.fault == EntryFault::none) {
    check(std::fabs(i.value - scan.value) <= 0.5);
  } else {
    check(i.fault == EntryFault::overflow && (scan.value >= 32767.5 || scan.value <= -32768.5));
  }
}

// The decimal number of the scan in the C library's notation, when the C
// library reads it the same way: only the characters of the number, no
// blanks, E for D, and no more than 18 significant digits.
std::optional<std::string> library_form(TextView number) {
  std::string out;
  std::string digits;
  for (char c : number) {
    if (c == ' ' || c == '#' || c == '!' || c == '%' || c == '&') continue;
    if (c == 'd' || c == 'D') c = 'e';
    out.push_back(c);
  }
  bool exponent = false;
  for (char c : out) {
    if (c == 'e' || c == 'E') exponent = true;
    if (!exponent && c >= '0' && c <= '9') digits.push_back(c);
  }
  const auto first = digits.find_first_not_of('0');
  const auto last = digits.find_last_not_of('0');
  if (first != std::string::npos && last - first + 1 > 18) return std::nullopt;
  return out;
}

void check_against_library(TextView text, const NumberScan& scan) {
  const std::size_t start = first_nonblank(text);
  std::size_t end = scan.end;
  if (scan.type_mark) --end;  // the mark stands last
  const TextView number = text.substr(start, end - start);
  if (scan.based) {
    // &H digits, &O digits, & digits.
    std::size_t skip = 1;
    int base = 8;
    if (number.size() > 1 && (number[1] == 'H' || number[1] == 'h')) {
      base = 16;
      skip = 2;
    } else if (number.size() > 1 && (number[1] == 'O' || number[1] == 'o')) {
      skip = 2;
    }
    const std::string digits(number.substr(skip));
    errno = 0;
    const unsigned long long bits =
        digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, base);
    if (errno == ERANGE || bits > 0xFFFFFFFFull) {
      check(scan.fault == NumberScan::Fault::overflow);
    } else if (scan.fault != NumberScan::Fault::misplaced_mark) {
      const double expected = bits <= 0xFFFF ? static_cast<double>(static_cast<std::int16_t>(bits))
                                             : static_cast<double>(static_cast<std::int32_t>(bits));
      check(scan.fault == NumberScan::Fault::none && scan.value == expected);
    }
    return;
  }
  const auto form = library_form(number);
  if (!form) return;
  errno = 0;
  char* stop = nullptr;
  const double expected = std::strtod(form->c_str(), &stop);
  if (std::isinf(expected)) {
    check(scan.fault == NumberScan::Fault::overflow);
  } else if (scan.fault != NumberScan::Fault::misplaced_mark) {
    check(scan.fault == NumberScan::Fault::none && scan.value == expected);
  }
}

// The same text with a blank between any two characters of its decimal number.
Text spread(TextView text, const NumberScan& scan) {
  const std::size_t start = first_nonblank(text);
  Text out(text.substr(0, start));
  for (std::size_t i = start; i < scan.end; ++i) {
    out.push_back(' ');
    out.push_back(text[i]);
  }
  out += text.substr(scan.end);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TextView text(reinterpret_cast<const char*>(data), size);
  const NumberScan scan = vx::scan_number(text);

  check(scan.end <= scan.rest && scan.rest <= text.size());
  for (std::size_t i = scan.end; i < scan.rest; ++i) check(text[i] == ' ');
  check(scan.rest == text.size() || text[scan.rest] != ' ');
  check(std::isfinite(scan.value) && !(scan.value == 0 && std::signbit(scan.value)));
  check(scan.fault == NumberScan::Fault::none || scan.value == 0);
  if (scan.type_mark == '%' && scan.fault == NumberScan::Fault::none)
    check(scan.plain_integer && scan.value >= -32768 && scan.value <= 32767);

  check_parse_agrees(text, scan);
  check_entries_agree(text, scan);
  check_against_library(text, scan);

  // What follows the number has no say in it.
  check(same_scan(vx::scan_number(text.substr(0, scan.end)), scan));
  if (!scan.based) {
    const Text wide = spread(text, scan);
    const NumberScan spread_scan = vx::scan_number(wide);
    check(same_scan(spread_scan, scan));
    check((spread_scan.rest == wide.size()) == (scan.rest == text.size()));
  }
  return 0;
}
