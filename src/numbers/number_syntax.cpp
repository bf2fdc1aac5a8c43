// SPDX-License-Identifier: MIT
#include "numbers/number_syntax.h"

#include <cmath>
#include <optional>
#include <string>

#include "numbers/decimal_conversion.h"
#include "numbers/extended.h"

namespace vx {

namespace {

constexpr char blank = ' ';

// Digits beyond the 18th still count for the magnitude, never for the value.
constexpr std::size_t significant_digits = 18;

// An exponent this far out is beyond every range already; it stops growing so
// that no count of digits can overflow it.
constexpr std::int64_t exponent_ceiling = 100'000'000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_type_mark(char c) {
  return c == '#' || c == '!' || c == '%' || c == '&';
}

int digit_in_base(char c, unsigned base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
}

std::size_t skip_blanks(TextView text, std::size_t i) {
  while (i < text.size() && text[i] == blank) ++i;
  return i;
}

void check_type_mark(NumberScan& scan) {
  if (scan.fault != NumberScan::Fault::none) return;
  const double v = scan.value;
  bool fits = true;
  if (scan.type_mark == '%') fits = scan.plain_integer && v >= -32768.0 && v <= 32767.0;
  if (scan.type_mark == '&') fits = scan.plain_integer && v >= -2147483648.0 && v <= 2147483647.0;
  if (!fits) scan.fault = NumberScan::Fault::misplaced_mark;
}

// &H followed by hexadecimal digits, &O or & followed by octal digits; no
// blanks inside. Up to 16 bits the digits are a bit pattern, so &HFFFF is -1;
// wider values are 32-bit signed integers.
void scan_based(TextView text, std::size_t at, NumberScan& scan) {
  scan.based = true;
  std::size_t i = at + 1;
  unsigned base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  std::uint64_t bits = 0;
  bool too_wide = false;
  for (; i < text.size(); ++i) {
    const int d = digit_in_base(text[i], base);
    if (d < 0) break;
    if (!too_wide) {
      bits = bits * base + static_cast<unsigned>(d);
      too_wide = bits > 0xFFFF'FFFFu;
    }
  }
  if (too_wide) {
    scan.fault = NumberScan::Fault::overflow;
  } else if (bits <= 0xFFFFu) {
    scan.value = bits >= 0x8000u ? static_cast<double>(bits) - 65536.0 : static_cast<double>(bits);
  } else {
    scan.value = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
  }
  if (i < text.size() && is_type_mark(text[i])) scan.type_mark = text[i++];
  scan.end = i;
}

// A sign, digits with at most one point, an exponent letter E or D with its
// own sign and digits; blanks between any two of these parts are ignored.
void scan_decimal(TextView text, std::size_t at, NumberScan& scan) {
  std::size_t i = at;  // the next character to look at
  std::size_t end = at;
  const auto take = [&](std::size_t j) {
    i = j + 1;
    end = i;
  };
  const auto next = [&] { return skip_blanks(text, i); };

  bool negative = false;
  if (std::size_t j = next(); j < text.size() && (text[j] == '+' || text[j] == '-')) {
    negative = text[j] == '-';
    take(j);
  }

  std::string digits;          // the significant digits that take part
  std::int64_t magnitude = 0;  // the value is 0.digits times ten to this
  bool point = false;
  for (;;) {
    const std::size_t j = next();
    if (j >= text.size()) break;
    const char c = text[j];
    if (c == '.' && !point) {
      point = true;
      scan.plain_integer = false;
    } else if (is_digit(c)) {
      if (digits.empty() && c == '0') {
        if (point) --magnitude;  // a leading zero behind the point
      } else {
        if (digits.size() < significant_digits) digits.push_back(c);
        if (!point) ++magnitude;
      }
    } else {
      break;
    }
    take(j);
  }

  std::int64_t exponent = 0;
  if (std::size_t j = next();
      j < text.size() && (text[j] == 'E' || text[j] == 'e' || text[j] == 'D' || text[j] == 'd')) {
    scan.plain_integer = false;
    take(j);
    bool exponent_negative = false;
    if (j = next(); j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      take(j);
    }
    for (j = next(); j < text.size() && is_digit(text[j]); j = next()) {
      if (exponent < exponent_ceiling) exponent = exponent * 10 + (text[j] - '0');
      take(j);
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (const auto value = nearest_double(digits, magnitude + exponent)) {
    // No negative zero: -0 and a negative value too small for a double are 0.
    scan.value = *value == 0 ? 0.0 : (negative ? -*value : *value);
  } else {
    scan.fault = NumberScan::Fault::overflow;
  }

  if (std::size_t j = next(); j < text.size() && is_type_mark(text[j])) {
    scan.type_mark = text[j];
    take(j);
  }
  scan.end = end;
}

}  // namespace

NumberScan scan_number(TextView text) {
  NumberScan scan;
  const std::size_t start = skip_blanks(text, 0);
  if (start < text.size() && text[start] == '&')
    scan_based(text, start, scan);
  else
    scan_decimal(text, start, scan);
  check_type_mark(scan);
  if (scan.fault != NumberScan::Fault::none) scan.value = 0;
  scan.rest = skip_blanks(text, scan.end);
  return scan;
}

namespace {

// The kind conversions of an entry's double; none when it is out of range.
std::optional<double> convert(double v, double*) {
  return v;
}

// Both round by the own arithmetic, halfway values to the even neighbour,
// whatever rounding mode the host has been left in.
std::optional<float> convert(double v, float*) {
  const float single = Extended::from_double(v).to_single();
  if (std::isinf(single)) return std::nullopt;
  return single;
}

std::optional<std::int16_t> convert(double v, std::int16_t*) {
  const std::optional<std::int64_t> rounded = Extended::from_double(v).nearest_integer();
  if (!rounded || *rounded < -32768 || *rounded > 32767) return std::nullopt;
  return static_cast<std::int16_t>(*rounded);
}

}  // namespace

template <class T>
EntryValue<T> entry_value(TextView text) {
  const NumberScan scan = scan_number(text);
  // A text that is not a number at all is refused before its number is judged.
  if (scan.rest != text.size()) return {T{}, EntryFault::invalid};
  if (scan.fault == NumberScan::Fault::overflow) return {T{}, EntryFault::overflow};
  if (scan.fault == NumberScan::Fault::misplaced_mark) return {T{}, EntryFault::type_mismatch};
  const auto value = convert(scan.value, static_cast<T*>(nullptr));
  if (!value) return {T{}, EntryFault::overflow};
  return {*value, EntryFault::none};
}

template EntryValue<double> entry_value<double>(TextView);
template EntryValue<float> entry_value<float>(TextView);
template EntryValue<std::int16_t> entry_value<std::int16_t>(TextView);

}  // namespace vx
