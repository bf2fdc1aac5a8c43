// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/pc_keyboard.h"
#include "terminal/keyboard_protocol.h"

namespace vx {

// A byte string a terminal sends for a key, from its terminfo entry.
struct KeySequence {
  std::string bytes;
  KeyEntry entry;
};

// Turns the bytes a terminal sends into the PC keyboard's key presses: UTF-8
// characters into code page 437 codes, escape sequences into extended keys
// with their scan codes. A pure function of the bytes and the times they
// arrived: an ESC that nothing follows within `escape_timeout` is the Esc key.
//
// Ctrl+Alt+C (ESC followed by code 3) stands for Ctrl+Break, which most
// terminals cannot send. A terminal that reports every key as an escape code
// is read as keyboard_protocol.h says.
//
// What the terminal says of itself is never a key. Its answers to the
// program's question are taken out of the keys, and while one is due the
// bytes that can begin it wait for the rest far longer than an Esc would: a
// slow link may deliver them far apart. Strings the terminal sends (OSC, DCS,
// APC, PM), asked for or not, are skipped whole. An answer cut short is
// dropped and the key behind it kept. Its reports that the window gained or
// lost the focus end any chord or code held so far.
class InputDecoder {
 public:
  static constexpr Micros escape_timeout = 50'000;
  // While an answer is due, or within a string, how long the bytes so far
  // wait for the next one. A lone ESC may be the Esc key, which should not
  // wait so long, but it still waits longer than a slow link leaves between
  // two bytes.
  static constexpr Micros reply_gap = 1'000'000;
  static constexpr Micros reply_escape_gap = 500'000;
  // How long after the question an answer may begin.
  static constexpr Micros reply_wait = 10'000'000;

  // `known` are the terminal's own sequences; they are tried before the
  // common forms.
  explicit InputDecoder(std::vector<KeySequence> known = {});

  // The bytes read at `now`; returns the keys they complete, oldest first.
  std::vector<Keystroke> feed(std::string_view bytes, Micros now);

  // When the bytes held back (a lone ESC, an unfinished sequence or
  // character) are to be taken as they stand; none while nothing is held.
  std::optional<Micros> deadline() const;

  // Takes the held-back bytes as keys once their deadline has come.
  std::vector<Keystroke> expire(Micros now);

  // The terminal's answers met in the bytes so far, oldest first; each is
  // handed out once.
  std::vector<TerminalReply> take_replies();

  // The program asked the terminal at `now`: its answer, ended by the device
  // attributes, is due.
  void expect_reply(Micros now);

  // The terminal now reports every key as an escape code (the Esc key too),
  // so an ESC always begins a sequence: it waits for the rest as long as a
  // slow link may take, never taken for the Esc key after a moment.
  void every_key_reported() { every_key_reported_ = true; }

 private:
  void decode(std::vector<Keystroke>& out, bool forced, Micros now);
  // Drops the bytes of a string up to its end; false while the end is still
  // to come.
  bool skip_string();
  // How long the held bytes wait for the next one.
  Micros hold_limit() const;
  bool held_past_limit(Micros now) const;

  std::vector<KeySequence> known_;
  std::string held_;
  Micros last_byte_ = 0;
  // When the first of the held bytes came.
  Micros held_since_ = 0;
  std::vector<TerminalReply> replies_;
  KeyReports reports_;
  // Until when the answer to the program's question is awaited.
  std::optional<Micros> reply_due_until_;
  // Within a string the terminal sends: its bytes are dropped as they come.
  bool in_string_ = false;
  bool every_key_reported_ = false;
};

}  // namespace vx
