// SPDX-License-Identifier: MIT
#include "terminal/keyboard_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/input_decoder.h"

namespace vx {
namespace {

using Answer = KeyboardQuestion::Answer;

// The terminal's answer as the bytes it sends, read at the given times after
// the question went out at 0.
struct Read {
  std::string bytes;
  Micros at;
};

struct Outcome {
  Answer answer;
  std::vector<Keystroke> keys;  // what was typed meanwhile
};

// One decoder and one question serve all the reads, so a report split between reads is joined:
// "\x1b[?" and then "0u" make one flags reply. Reads after a settled answer are not fed.
Outcome ask(const std::vector<Read>& reads, Micros until) {
  InputDecoder decoder;
  KeyboardQuestion question(0);
  Outcome out{Answer::pending, {}};
  for (const Read& r : reads) {
    // Keys are collected before the answer is looked at, so those sharing a read with it are kept.
    for (const Keystroke& k : decoder.feed(r.bytes, r.at)) out.keys.push_back(k);
    out.answer = question.answer(decoder.take_replies(), r.at);
    if (out.answer != Answer::pending) return out;
  }
  // With no reads the loop is skipped and this call alone decides, at `until`; the question went
  // out at 0, so the full timeout has then passed.
  out.answer = question.answer(decoder.take_replies(), until);
  return out;
}

TEST(KeyboardQuestion, TheTerminalsAnswerDecides) {
  struct Case {
    const char* name;
    std::vector<Read> reads;
    Answer answer;
  } const cases[] = {
      {"flags, then the attributes", {{"\x1b[?0u\x1b[?62;22c", 2000}}, Answer::whole_keyboard},
      {"flags already set by someone else", {{"\x1b[?1u", 2000}}, Answer::whole_keyboard},
      {"the attributes alone", {{"\x1b[?62;22c", 2000}}, Answer::legacy},
      {"the attributes of an old terminal", {{"\x1b[?1;2c", 2000}}, Answer::legacy},
      {"the answer split across reads",
       {{"\x1b[?", 1000}, {"0u\x1b[?6", 2000}, {"2c", 3000}},
       Answer::whole_keyboard},
      {"nothing at all", {}, Answer::legacy},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ask(c.reads, keyboard_protocol::answer_timeout).answer, c.answer) << c.name;
}

TEST(KeyboardQuestion, ATerminalThatAnswersNothingIsWaitedForUntilTheDeadline) {
  // A start other than 0 shows that the timeout runs from the question's own time.
  KeyboardQuestion question(5000);
  const Micros deadline = 5000 + keyboard_protocol::answer_timeout;
  // The deadline itself already counts as too late: one microsecond earlier the answer is still
  // pending.
  EXPECT_EQ(question.answer({}, deadline - 1), Answer::pending);
  EXPECT_EQ(question.answer({}, deadline), Answer::legacy);
  // A late answer changes nothing: the program has gone on without it.
  EXPECT_EQ(question.answer({{TerminalReply::Kind::keyboard_flags}}, deadline + 1), Answer::legacy);
}

TEST(KeyboardQuestion, KeysTypedBeforeTheAnswerAreKept) {
  const Outcome out = ask({{"q", 500}, {"\x1b[?0u", 900}}, keyboard_protocol::answer_timeout);
  EXPECT_EQ(out.answer, Answer::whole_keyboard);
  // Stops the test here on a wrong count, since the next line reads the first key.
  ASSERT_EQ(out.keys.size(), 1u);
  EXPECT_EQ(out.keys[0].press.entry, KeyEntry::ordinary('q'));
}

}  // namespace
}  // namespace vx
