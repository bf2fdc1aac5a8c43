// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/device.h"
#include "console/modifier_alone.h"
#include "console/pc_keyboard.h"
#include "terminal/csi_parameters.h"

namespace vx {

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
// While the flags are pushed the terminal also tells when its window gains
// and loses the focus: a modifier held as the focus went elsewhere (the Alt
// of Alt+Tab, whose Tab the window manager takes) is then no press alone at
// its release. Switched off again before the pop, on every way out.
inline constexpr std::string_view focus_reports_on = "\x1b[?1004h";
inline constexpr std::string_view focus_reports_off = "\x1b[?1004l";
// Asked once more behind the pop: its answer marks the end of what the
// terminal sent with the flags still pushed.
inline constexpr std::string_view attributes_request = "\x1b[c";

// After this long an answer is no longer expected: the terminal is taken for
// one that does not speak the protocol, and the program leaves without
// reading its answer. Nothing ever waits for it.
inline constexpr Micros answer_timeout = 1'000'000;

}  // namespace keyboard_protocol

// The keys of a terminal that reports every key as an escape code:
// ESC [ key:shifted:base ; modifiers:event ; text u, the key being its
// character without Shift (or a number of the private-use area for the keys
// that have none), the text the characters it types. The cursor, editing and
// function keys keep their usual forms, with the event behind the modifiers.
//
// Such a terminal tells of releases, and so of a modifier pressed alone: it
// counts at its release, when no other key went down while it was held, so
// that the Ctrl of Ctrl+C never ends a wait, nor the Ctrl and Shift of the
// terminal's own keys. Alt held with the keypad's digits types the code they
// make when Alt is let go, as on the PC.
class KeyReports {
 public:
  // A report by number (final byte u); `mods` are its modifiers and any the
  // bytes before it added (an ESC in front for Alt).
  std::vector<Keystroke> numbered(const csi::Parameters& p, int mods);

  // A key in one of the usual forms, with the event its parameters carry:
  // false for a release, which is no key.
  bool pressed(const csi::Parameters& p);

  // The terminal's window gained or lost the focus: what was held before
  // went on elsewhere, and counts for nothing here.
  void focus_changed() {
    keypad_code_.reset();
    alone_.focus_lost();
  }

  // A key that came in a form of its own (a character, a legacy sequence).
  void other_key() {
    keypad_code_.reset();
    alone_.other_key_down();
  }

 private:
  std::vector<Keystroke> modifier(int key, int event, int mods);

  // The code typed so far with Alt held and the keypad's digits.
  std::optional<int> keypad_code_;
  ModifierAlone alone_;
};

// The terminal's answer to the question, from the replies the decoder found.
class KeyboardQuestion {
 public:
  enum class Answer { pending, whole_keyboard, legacy };

  // Without an answer by `answer_timeout` after `asked_at`, the terminal
  // counts as one that does not speak the protocol.
  explicit KeyboardQuestion(Micros asked_at)
      : deadline_(asked_at + keyboard_protocol::answer_timeout) {}

  // Takes the replies that came since the last call; the answer known `now`.
  Answer answer(const std::vector<TerminalReply>& replies, Micros now);

 private:
  Micros deadline_;
  Answer answer_ = Answer::pending;
};

}  // namespace vx
