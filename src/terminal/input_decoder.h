#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/pc_keyboard.h"

namespace vx {

// Time on a monotonic clock, in microseconds.
using Micros = std::int64_t;

// What a terminal says of itself in answer to a question, taken out of the
// key stream.
struct TerminalReply {
  enum class Kind : std::uint8_t {
    keyboard_flags,     // the answer to the question for its key reporting
    device_attributes,  // the answer every terminal gives
  };
  Kind kind = Kind::device_attributes;

  friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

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
// (see keyboard_protocol.h) also tells of Shift, Ctrl and Alt pressed alone,
// of releases, of Ctrl+Pause and of the keypad, so that Alt with keypad digits
// types the code they make, as on the PC.
class InputDecoder {
 public:
  static constexpr Micros escape_timeout = 50'000;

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

 private:
  void decode(std::vector<Keystroke>& out, bool forced);

  std::vector<KeySequence> known_;
  std::string held_;
  Micros last_byte_ = 0;
  std::vector<TerminalReply> replies_;
  // The code typed so far with Alt held and the keypad's digits.
  std::optional<int> keypad_code_;
};

}  // namespace vx
