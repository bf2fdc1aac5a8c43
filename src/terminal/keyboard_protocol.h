#pragma once

#include <string_view>
#include <vector>

#include "terminal/input_decoder.h"

namespace vx {

// Terminals that speak the kitty keyboard protocol can report every key as
// an escape code: Shift, Ctrl and Alt pressed alone, releases, Pause, the
// keypad. The program asks at the start and goes on at once; where the
// terminal's answer, whenever it comes, says so, it pushes the flags below
// onto the terminal's stack of flags, and pops them on every way out.
namespace keyboard_protocol {

// The protocol's question, with the device attributes request behind it:
// every terminal answers that one, so a terminal that does not speak the
// protocol costs one round trip.
inline constexpr std::string_view question = "\x1b[?u\x1b[c";

// Pushes the flags 31: disambiguated escape codes (1), press, repeat and
// release events (2), the shifted and the base layout key (4), every key as
// an escape code (8) and the text a key types (16).
inline constexpr std::string_view push = "\x1b[>31u";
inline constexpr std::string_view pop = "\x1b[<u";
// Asked once more behind the pop: its answer marks the end of what the
// terminal sent with the flags still pushed.
inline constexpr std::string_view attributes_request = "\x1b[c";

// After this long an answer is no longer expected: the terminal is taken for
// one that does not speak the protocol, and the program leaves without
// reading its answer. Nothing ever waits for it.
inline constexpr Micros answer_timeout = 1'000'000;

}  // namespace keyboard_protocol

// The terminal's answer to the question, from the replies the decoder found.
class KeyboardQuestion {
 public:
  enum class Answer { pending, whole_keyboard, legacy };

  explicit KeyboardQuestion(Micros asked_at)
      : deadline_(asked_at + keyboard_protocol::answer_timeout) {}

  // Takes the replies that came since the last call; the answer known `now`.
  Answer answer(const std::vector<TerminalReply>& replies, Micros now);

  // From when on, without an answer, the terminal counts as one that does
  // not speak the protocol.
  Micros deadline() const { return deadline_; }

 private:
  Micros deadline_;
  Answer answer_ = Answer::pending;
};

}  // namespace vx
