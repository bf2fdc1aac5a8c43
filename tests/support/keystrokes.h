// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/pc_keyboard.h"

namespace vx::testing {

// Keys as the tests write them, and as they print them when they differ.
inline Keystroke ord(int code) {
  // The cast keeps only the low byte, so a code must lie in 0 to 255: ord(256) would compare equal
  // to ord(0).
  return Keystroke::of(KeyEntry::ordinary(static_cast<std::uint8_t>(code)));
}
inline Keystroke ext(int scan_code) {
  return Keystroke::of(KeyEntry::extended(static_cast<std::uint8_t>(scan_code)));
}
inline const Keystroke nothing = Keystroke::nothing_typed();
inline const Keystroke refused = Keystroke::refused_character();
inline const Keystroke brk = Keystroke::of(KeyEntry::break_entry());

inline std::string describe(const Keystroke& k) {
  // A refusal is settled before the entry is looked at, so it prints as neither a key nor
  // "nothing".
  if (k.refused) return "refused";
  if (!k.press.entry) return "nothing";
  switch (k.press.entry->kind) {
    case KeyEntry::Kind::ordinary:
      return "ord:" + std::to_string(k.press.entry->code);
    case KeyEntry::Kind::extended:
      return "ext:" + std::to_string(k.press.entry->code);
    case KeyEntry::Kind::brk:
      return "break";
  }
  return "?";
}

// Each key brings its own trailing space, as in "ord:97 ext:72 ". An empty list reads "no press",
// which differs from "nothing ", a list holding one keystroke without an entry.
inline std::string describe(const std::vector<Keystroke>& keys) {
  std::string out;
  for (const Keystroke& k : keys) out += describe(k) + " ";
  return out.empty() ? "no press" : out;
}

}  // namespace vx::testing
