// SPDX-License-Identifier: MIT
// The key notation of scripts, as tests and bug reports write them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "headless/key_script.h"

namespace vx {
namespace {

// Feeds key notation to the parser, the stream reader and the escaping function, and checks the
// steps, the error texts and the bytes consumed. The notation table goes through a helper that
// insists on one step with an entry, while the error tests go through one that turns the thrown
// error into its message. The check for control bytes in messages uses escaped() itself as its
// measure, so it is only as good as the Escaped test, which pins that function to literal results.
KeyEntry only_entry(std::string_view script) {
  const auto steps = parse_key_script(script);
  EXPECT_EQ(steps.size(), 1u) << script;
  // The expectation above records a failure but does not return, so the size is tested again
  // before steps[0] is touched. A step without an entry, such as a lone Shift, also ends here with
  // a default entry.
  if (steps.size() != 1 || !steps[0].press.entry) return {};
  return *steps[0].press.entry;
}

// The script must type exactly one key, or the size check in only_entry fails before the entries
// are compared.
struct NotationCase {
  const char* script;
  KeyEntry entry;
};

class NotationTest : public ::testing::TestWithParam<NotationCase> {};

TEST_P(NotationTest, NamesTheKey) {
  EXPECT_EQ(only_entry(GetParam().script), GetParam().entry);
}

// Characters are expected by their code page 437 code, not their Unicode value: ¶ is 20 and √ is
// 251. Ctrl with a letter gives its place in the alphabet in either case, so a is 1 and Z is 26.
// F1 to F10 run from 59 to 68, but F11 and F12 are 133 and 134, so one offset cannot serve them
// all. In <A--> the second dash is the key itself.
INSTANTIATE_TEST_SUITE_P(Keys, NotationTest,
                         ::testing::Values(NotationCase{"a", KeyEntry::ordinary('a')},
                                           NotationCase{"¶", KeyEntry::ordinary(20)},
                                           NotationCase{"√", KeyEntry::ordinary(251)},
                                           NotationCase{"<lt>", KeyEntry::ordinary('<')},
                                           NotationCase{"<Enter>", KeyEntry::ordinary(13)},
                                           NotationCase{"<esc>", KeyEntry::ordinary(27)},
                                           NotationCase{"<Tab>", KeyEntry::ordinary(9)},
                                           NotationCase{"<BS>", KeyEntry::ordinary(8)},
                                           NotationCase{"<Space>", KeyEntry::ordinary(32)},
                                           NotationCase{"<C-a>", KeyEntry::ordinary(1)},
                                           NotationCase{"<C-Z>", KeyEntry::ordinary(26)},
                                           NotationCase{"<C-]>", KeyEntry::ordinary(29)},
                                           NotationCase{"<C-Enter>", KeyEntry::ordinary(10)},
                                           NotationCase{"<code:200>", KeyEntry::ordinary(200)},
                                           NotationCase{"<Up>", KeyEntry::extended(72)},
                                           NotationCase{"<Down>", KeyEntry::extended(80)},
                                           NotationCase{"<Left>", KeyEntry::extended(75)},
                                           NotationCase{"<Right>", KeyEntry::extended(77)},
                                           NotationCase{"<Home>", KeyEntry::extended(71)},
                                           NotationCase{"<End>", KeyEntry::extended(79)},
                                           NotationCase{"<PgUp>", KeyEntry::extended(73)},
                                           NotationCase{"<PgDn>", KeyEntry::extended(81)},
                                           NotationCase{"<Ins>", KeyEntry::extended(82)},
                                           NotationCase{"<Del>", KeyEntry::extended(83)},
                                           NotationCase{"<F1>", KeyEntry::extended(59)},
                                           NotationCase{"<F10>", KeyEntry::extended(68)},
                                           NotationCase{"<F11>", KeyEntry::extended(133)},
                                           NotationCase{"<F12>", KeyEntry::extended(134)},
                                           NotationCase{"<S-F1>", KeyEntry::extended(84)},
                                           NotationCase{"<C-F10>", KeyEntry::extended(103)},
                                           NotationCase{"<A-F12>", KeyEntry::extended(140)},
                                           NotationCase{"<S-Tab>", KeyEntry::extended(15)},
                                           NotationCase{"<C-Left>", KeyEntry::extended(115)},
                                           NotationCase{"<C-Right>", KeyEntry::extended(116)},
                                           NotationCase{"<C-End>", KeyEntry::extended(117)},
                                           NotationCase{"<C-PgUp>", KeyEntry::extended(132)},
                                           NotationCase{"<C-Up>", KeyEntry::extended(141)},
                                           NotationCase{"<A-q>", KeyEntry::extended(16)},
                                           NotationCase{"<A-M>", KeyEntry::extended(50)},
                                           NotationCase{"<A-0>", KeyEntry::extended(129)},
                                           NotationCase{"<A-->", KeyEntry::extended(130)},
                                           NotationCase{"<A-Up>", KeyEntry::extended(152)},
                                           NotationCase{"<scan:76>", KeyEntry::extended(76)},
                                           NotationCase{"<Break>", KeyEntry::break_entry()}));

TEST(KeyScript, MarksTypedAheadKeysAndTicks) {
  const auto steps = parse_key_script("a<ahead>b\nc</ahead><tick:3><Shift>");
  // The five steps are a, b, c, the tick and Shift. This has to be an ASSERT, as the lines below
  // index up to steps[4].
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_FALSE(steps[0].typed_ahead);
  EXPECT_TRUE(steps[1].typed_ahead);
  EXPECT_TRUE(steps[2].typed_ahead);  // line breaks are not keys
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::ticks);
  EXPECT_EQ(steps[3].ticks, 3);
  // Shift alone still makes a step, but its press carries no entry, so users of a step must test
  // for one.
  EXPECT_FALSE(steps[4].press.entry.has_value());
}

TEST(KeyScript, RefusesWhatItCannotType) {
  // Zero is refused both as a tick count and as a code. The euro sign has no code page 437 code,
  // and ¶ is a character that can be typed alone but not with Alt.
  for (const char* bad : {"<Foo>", "<F13>", "<tick:0>", "<code:0>", "<Enter", "€", "<A-¶>"})
    EXPECT_THROW(parse_key_script(bad), ScriptError) << bad;
  // UTF-8 that is not a character's only form: an overlong '/' typed no '/',
  // nor a surrogate anything.
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "a\xc3"})
    EXPECT_THROW(parse_key_script(bad), ScriptError) << escaped(bad);
}

// What a script error says, for a script that has one.
std::string error_of(const std::string& script) {
  // Only ScriptError is turned into text; another exception type would leave this function and
  // fail the calling test.
  try {
    parse_key_script(script);
  } catch (const ScriptError& e) {
    return e.what();
  }
  // Reached only when the script parsed. The empty string returned next lets the caller go on to
  // its own comparison.
  ADD_FAILURE() << "no error for " << escaped(script);
  return {};
}

// Whether a terminal could take any byte of `text` for the start of a
// control: C0 controls, DEL, C1 controls alone or UTF-8 encoded, bytes that
// are no UTF-8. (Backslashes aside, escaping leaves only such text alone.)
bool holds_a_control(std::string text) {
  // escaped() doubles backslashes, so a message that already shows \x1b as text would change again
  // and look like a control. Without the backslash it is plain x1b and comes back unchanged. The
  // parameter is a copy, so the caller's message stays whole.
  std::erase(text, '\\');
  return escaped(text) != text;
}

TEST(KeyScript, ErrorsShowTheScriptsOwnBytesEscaped) {
  struct Case {
    std::string script, shown;
  };
  // Each shown text is only a part of the message, so the line number in front need not be
  // repeated here.
  for (const Case& c : {
           Case{"a\033", "a character without a code page 437 code: \\x1b"},
           Case{"<F1\033]0;title\007>", "unknown key <F1\\x1b]0;title\\x07>"},
           Case{"\xff", "code: \\xff"}, Case{"\xc2\x9b", "code: \\xc2\\x9b"},  // the C1 control CSI
           Case{"\xc3(", "code: \\xc3"},  // a lead byte without its follower
           Case{"<tick:\x7f>", "bad tick count in <tick:\\x7f>"},
           Case{"\xe2\x82\xac", "code: \xe2\x82\xac"},  // the euro sign, printable, as it is
       }) {
    const std::string message = error_of(c.script);
    EXPECT_NE(message.find(c.shown), std::string::npos) << message;
    // Looks at the whole message, so a raw byte outside the expected part is caught too.
    EXPECT_FALSE(holds_a_control(message)) << escaped(message);
  }
}

TEST(KeyScript, ErrorsNameTheLineWhereTheFaultStarts) {
  EXPECT_EQ(error_of("a\nb\n\n<Foo>"), "line 4: unknown key <Foo>");
  EXPECT_EQ(error_of("ab<Enter>\r\n<Enter\n\n"), "line 2: a '<' without its '>'");
}

TEST(Escaped, KeepsPrintableTextAndEscapesEveryOtherByte) {
  struct Case {
    std::string bytes, shown;
  };
  // The no-break space and the C1 controls share the lead byte \xc2, so the choice must rest on
  // the whole character. Tabs and line breaks are escaped like other controls.
  for (const Case& c : {
           Case{"plain <text> ~", "plain <text> ~"}, Case{"¶√░", "¶√░"},
           Case{"\\x1b", "\\\\x1b"},  // a backslash is doubled: no text passes for an escape
           Case{"\t\r\n\x7f", "\\x09\\x0d\\x0a\\x7f"},
           Case{"\xc2\xa0", "\xc2\xa0"},                      // the no-break space, printable
           Case{"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong '/'
           Case{"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
           Case{"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
           Case{"\xe2\x82", "\\xe2\\x82"},                    // cut short
       })
    EXPECT_EQ(escaped(c.bytes), c.shown) << c.shown;
}

// The reader takes from its stream only the bytes of the step it gives, so
// a stream of any length is never held whole.
TEST(KeyScriptReader, ReadsOnlyTheStepItGives) {
  std::stringbuf bytes("ab<Enter>\n<tick:3>c");
  KeyScriptReader reader(bytes);
  const auto read_so_far = [&] {
    // Moving by zero from the current place returns the read position without changing it.
    return static_cast<long>(bytes.pubseekoff(0, std::ios::cur, std::ios::in));
  };
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(read_so_far(), 1);
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(read_so_far(), 2);
  ASSERT_TRUE(reader.next());
  // Two letters and the seven bytes of <Enter> make 9; the line break behind it is still unread.
  EXPECT_EQ(read_so_far(), 9);
  const auto ticks = reader.next();
  ASSERT_TRUE(ticks);
  EXPECT_EQ(ticks->ticks, 3);
  // The skipped line break and the eight bytes of <tick:3> bring 9 to 18, leaving only the c.
  EXPECT_EQ(read_so_far(), 18);
  ASSERT_TRUE(reader.next());
  EXPECT_FALSE(reader.next());
  EXPECT_FALSE(reader.next());  // and stays at the end
}

TEST(KeyScriptReader, GivesUpOnANameThatNeverCloses) {
  // The '>' does come in the end, so a reader that took in the whole name would throw as well; the
  // position checked below tells the two apart.
  std::stringbuf bytes("<" + std::string(1'000'000, 'a') + ">");
  KeyScriptReader reader(bytes);
  EXPECT_THROW(reader.next(), ScriptError);
  // A bound rather than an exact count: the reader may choose its limit, so long as it stops
  // within the first hundred bytes.
  EXPECT_LT(bytes.pubseekoff(0, std::ios::cur, std::ios::in), 100);
}

}  // namespace
}  // namespace vx
