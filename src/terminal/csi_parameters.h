// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "console/pc_keyboard.h"

// What the terminal's control sequences for keys carry, read the same way by
// every grammar that takes keys from them: the parameters, the modifiers, the
// character or named key they stand for.
namespace vx::csi {

// Modifier bits, as terminals encode them in a parameter (the parameter is
// one more than the bits; a meta key counts as Alt).
inline constexpr int shift = 1;
inline constexpr int alt = 2;
inline constexpr int ctrl = 4;

inline int modifiers_of(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  return (bits & 7) | ((bits & (8 | 32)) ? alt : 0);
}

inline Modifiers held(int mods) {
  return {(mods & shift) != 0, (mods & ctrl) != 0, (mods & alt) != 0};
}

// The parameters of a control sequence: fields split by ';', each of values
// split by ':' (a key report carries its alternate keys, its event and its
// text that way).
struct Parameters {
  static constexpr std::size_t max_fields = 4;
  static constexpr std::size_t max_values = 16;
  int values[max_fields][max_values] = {};  // 0: absent
  std::size_t counts[max_fields] = {};
  std::size_t count = 0;

  int at(std::size_t field, std::size_t value, int absent) const {
    if (field >= count || value >= counts[field]) return absent;
    const int v = values[field][value];
    return v > 0 ? v : absent;
  }
  int at(std::size_t field, int absent) const { return at(field, 0, absent); }
};

// `digits` is what lies between the bracket and the final byte.
inline Parameters parameters_of(std::string_view digits) {
  Parameters p;
  if (digits.empty()) return p;
  p.count = 1;
  p.counts[0] = 1;
  for (char ch : digits) {
    if (ch == ';') {
      if (p.count == Parameters::max_fields) break;
      p.counts[p.count++] = 1;
      continue;
    }
    std::size_t& n = p.counts[p.count - 1];
    if (ch == ':') {
      if (n == Parameters::max_values) break;
      ++n;
      continue;
    }
    if (ch < '0' || ch > '9') continue;
    int& v = p.values[p.count - 1][n - 1];
    if (v < 10'000'000) v = v * 10 + (ch - '0');
  }
  return p;
}

// The event a key report carries behind its modifiers.
inline constexpr int press_event = 1;
inline constexpr int repeat_event = 2;
inline constexpr int release_event = 3;

inline int event_of(const Parameters& p) {
  return p.at(1, 1, press_event);
}

inline Keystroke named_key(PcKey key, int mods) {
  return pc_key(key, held(mods));
}

inline constexpr char32_t backspace_key = 0x7F;

// A character key with modifiers; the control codes stand for the keys that
// type them.
inline Keystroke character_key(char32_t c, int mods) {
  switch (c) {
    case 27:
      return named_key(PcKey::escape, mods);
    case 13:
      return named_key(PcKey::enter, mods);
    case 9:
      return named_key(PcKey::tab, mods);
    case 8:
    case backspace_key:
      return named_key(PcKey::backspace, mods);
    default:
      return pc_character(c, held(mods));
  }
}

}  // namespace vx::csi
