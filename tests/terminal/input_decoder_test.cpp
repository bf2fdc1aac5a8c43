// SPDX-License-Identifier: MIT
#include "terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// A key as the tests write it: an entry, or a press that enters nothing.
struct Want {
  std::optional<KeyEntry> entry;
  // Set together with an empty entry for a character or byte that gives no PC key. It is what
  // tells bell() from bare(), whose entries are both empty.
  bool refused = false;
};

Want ord(int code) {
  return {KeyEntry::ordinary(static_cast<std::uint8_t>(code))};
}
Want ext(int scan) {
  return {KeyEntry::extended(static_cast<std::uint8_t>(scan))};
}
Want brk() {
  return {KeyEntry::break_entry()};
}
Want bare() {
  return {std::nullopt};
}
Want bell() {
  return {std::nullopt, true};
}

// Keeps just the entry and the refusal, so whatever else a Keystroke carries plays no part in the
// comparison.
std::vector<Want> as_wants(const std::vector<Keystroke>& keys) {
  std::vector<Want> out;
  for (const Keystroke& k : keys) out.push_back({k.press.entry, k.refused});
  return out;
}

// The count is asserted first because the loop indexes both lists by the length of one. A failed
// assertion leaves only this helper, so a table test still goes on to its next case. The text in
// what is the only hint at which case failed.
void expect_keys(const std::vector<Keystroke>& got, const std::vector<Want>& want,
                 const std::string& what) {
  const std::vector<Want> g = as_wants(got);
  ASSERT_EQ(g.size(), want.size()) << what;
  for (std::size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i].entry, want[i].entry) << what << " key " << i;
    EXPECT_EQ(g[i].refused, want[i].refused) << what << " key " << i;
  }
}

// Everything the bytes give, a lone ESC at the end included once its time
// has passed.
std::vector<Keystroke> all_of(std::string_view bytes, InputDecoder decoder = InputDecoder{}) {
  // The decoder is taken by value: a caller's own decoder is copied and keeps its state. Bytes fed
  // at time 0 are due at exactly escape_timeout, so the expire call below is just late enough to
  // settle them.
  std::vector<Keystroke> keys = decoder.feed(bytes, 0);
  for (const Keystroke& k : decoder.expire(InputDecoder::escape_timeout)) keys.push_back(k);
  return keys;
}

struct Case {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a NUL byte, as the one for
  // Ctrl+2 does.
  std::string bytes;
  std::vector<Want> keys;
};

TEST(InputDecoder, TurnsWhatTerminalsSendIntoPcKeys) {
  const Case cases[] = {
      // Characters and control keys.
      {"letters and digits", "aZ7", {ord('a'), ord('Z'), ord('7')}},
      {"Enter as the terminal sends it", "\r", {ord(13)}},
      {"Backspace as DEL", "\x7f", {ord(8)}},
      {"Backspace as Ctrl+H", "\b", {ord(8)}},
      {"Ctrl+C is an ordinary key", "\x03", {ord(3)}},
      {"Ctrl+Z and Ctrl+S are keys too", "\x1a\x13", {ord(26), ord(19)}},
      {"Ctrl+2 gives the NUL key", std::string(1, '\0'), {ext(3)}},
      {"Ctrl+\\ and Ctrl+]", "\x1c\x1d", {ord(28), ord(29)}},
      {"pilcrow and root", "¶√", {ord(20), ord(251)}},
      {"accented letters", "éÇ", {ord(130), ord(128)}},
      {"look-alike typed for omega", "\u2126", {ord(234)}},
      {"a character the code page lacks", "€", {bell()}},
      {"a stray continuation byte",
       "\x80"
       "a",
       {bell(), ord('a')}},
      {"a broken sequence",
       "\xc3"
       "a",
       {bell(), ord('a')}},
      // Cursor and editing keys, in the forms of xterm, tmux, screen, the
      // Linux console and rxvt.
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
      {"arrows in application mode", "\x1bOA\x1bOD", {ext(72), ext(75)}},
      {"Home in five forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {ext(71), ext(71), ext(71), ext(71)}},
      {"End in four forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {ext(79), ext(79), ext(79), ext(79)}},
      {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {ext(73), ext(81), ext(82), ext(83)}},
      {"Shift+Tab", "\x1b[Z", {ext(15)}},
      {"Shift with an arrow is the arrow", "\x1b[1;2A\x1b[a", {ext(72), ext(72)}},
      {"Ctrl with arrows",
       "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B",
       {ext(115), ext(116), ext(141), ext(145)}},
      {"Ctrl with Home End PgUp PgDn",
       "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {ext(119), ext(117), ext(132), ext(118)}},
      {"Ctrl with arrows, rxvt", "\x1bOd\x1bOc", {ext(115), ext(116)}},
      {"Ctrl+Ins, rxvt", "\x1b[2^", {ext(146)}},
      {"Alt with arrows", "\x1b[1;3A\x1b\x1b[D", {ext(152), ext(155)}},
      {"the keypad's centre enters nothing", "\x1b[E", {bare()}},
      // Function keys.
      {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
      {"F1 to F5 of the Linux console", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
      {"F1 and F5 to F12",
       "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {ext(59), ext(63), ext(64), ext(68), ext(133), ext(134)}},
      {"Shift, Ctrl and Alt with F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {ext(84), ext(94), ext(104)}},
      {"modified F5 and F12",
       "\x1b[15;2~\x1b[15;5~\x1b[24;3~\x1b[24;2~",
       {ext(88), ext(98), ext(140), ext(136)}},
      {"F13 and up as Shift+F3 and up", "\x1b[25~\x1b[34~", {ext(86), ext(93)}},
      {"rxvt's Shift+F11 and Ctrl+F1", "\x1b[23$\x1b[11^", {ext(135), ext(94)}},
      // Alt with keys.
      {"Alt with letters in either case",
       "\x1b"
       "a\x1bQ\x1bm",
       {ext(30), ext(16), ext(50)}},
      {"Alt with digits",
       "\x1b"
       "1\x1b"
       "0",
       {ext(120), ext(129)}},
      {"Alt with - and =", "\x1b-\x1b=", {ext(130), ext(131)}},
      {"Alt with unlisted keys",
       "\x1b\x7f\x1b\r\x1b[\x1b"
       "a",
       {ext(14), ext(28), ext(26), ext(30)}},
      {"Ctrl+Alt+C is Ctrl+Break", "\x1b\x03", {brk()}},
      // The keypad in application mode.
      {"keypad Enter and digits",
       "\x1bOM\x1bOp\x1bOy\x1bOk",
       {ord(13), ord('0'), ord('9'), ord('+')}},
      // Reports of keys with modifiers by their character.
      {"Ctrl+C reported by code", "\x1b[99;5u", {ord(3)}},
      {"Alt+A reported by code", "\x1b[97;3u", {ext(30)}},
      {"Ctrl+Tab reported the older way", "\x1b[27;5;9~", {ext(148)}},
      // What is no key at all.
      {"paste brackets and reports", "\x1b[200~x\x1b[201~\x1b[?1;2c", {ord('x')}},
      {"an unknown sequence", "\x1b[99~z", {ord('z')}},
      {"the focus gained and lost, plain and behind Alt's ESC",
       "\x1b[Ia\x1b[O\x1b\x1b[Ob",
       {ord('a'), ord('b')}},
      {"several keys in one read", "ab\x1b[Ac", {ord('a'), ord('b'), ext(72), ord('c')}},
  };
  for (const Case& c : cases) expect_keys(all_of(c.bytes), c.keys, c.name);
}

TEST(InputDecoder, EscAloneArrivesAfterTheTimeoutAndNotBefore) {
  InputDecoder d;
  EXPECT_TRUE(d.feed("\x1b", 1000).empty());
  // The deadline is the time of the last byte plus the timeout. One tick earlier expire must give
  // nothing, and at the deadline itself it must give the key, so the limit is inclusive.
  ASSERT_EQ(d.deadline(), 1000 + InputDecoder::escape_timeout);
  EXPECT_TRUE(d.expire(1000 + InputDecoder::escape_timeout - 1).empty());
  expect_keys(d.expire(1000 + InputDecoder::escape_timeout), {ord(27)}, "Esc");
  EXPECT_FALSE(d.deadline());
  // Once the ESC is handed out nothing is held, and a much later expire must not produce it again.
  EXPECT_TRUE(d.expire(10'000'000).empty());
}

TEST(InputDecoder, SequencesSplitAcrossReadsAreJoined) {
  InputDecoder d;
  EXPECT_TRUE(d.feed("\x1b", 0).empty());
  // This read arrives within the timeout and starts the count again at 20,000. The expire at
  // 60,000 then sees 40,000 elapsed, where counting from the ESC would see the full 60,000. The
  // last read comes 45,000 after this one and must still be in time, so a much shorter
  // escape_timeout would break the test.
  EXPECT_TRUE(d.feed("[1;", 20'000).empty());
  // The timeout counts from the last byte, so a slow link still gets its key.
  EXPECT_TRUE(d.expire(60'000).empty());
  expect_keys(d.feed("5A", 65'000), {ext(141)}, "Ctrl+Up in three reads");

  // The root sign is the three bytes E2 88 9A in UTF-8. Two of them are no character yet, so they
  // are held rather than refused.
  EXPECT_TRUE(d.feed("\xe2\x88", 100'000).empty());
  expect_keys(d.feed("\x9a", 100'001), {ord(251)}, "root in two reads");
}

TEST(InputDecoder, HeldBytesPastTheirTimeAreSettledBeforeNewOnes) {
  InputDecoder d;
  EXPECT_TRUE(d.feed("\x1b", 0).empty());
  // No expire was called in between, so feed itself has to notice that the ESC is overdue.
  // Otherwise the three bytes would join into the up arrow, ext(72), instead of three typed keys.
  // This needs a timeout no longer than 80,000.
  expect_keys(d.feed("[A", 80'000), {ord(27), ord('['), ord('A')}, "Esc, then [ and A typed");

  InputDecoder e;
  EXPECT_TRUE(e.feed("\x1b[", 0).empty());
  // ESC [ is both the start of a sequence and what Alt+[ sends, and only the passing of time
  // decides between them. With parameters after it, as in the next read, it can no longer be a key
  // and is dropped whole.
  expect_keys(e.expire(InputDecoder::escape_timeout), {ext(26)}, "Alt+[");
  EXPECT_TRUE(e.feed("\x1b[1;", 100'000).empty());
  EXPECT_TRUE(e.expire(100'000 + InputDecoder::escape_timeout).empty())
      << "a torn sequence is dropped";
  expect_keys(e.feed("x", 200'000), {ord('x')}, "what follows it");
  // A lead byte whose second byte never comes counts as one refused character when its time is up,
  // unlike a torn escape sequence, which gives no keystroke.
  EXPECT_TRUE(e.feed("\xc3", 300'000).empty());
  expect_keys(e.expire(300'000 + InputDecoder::escape_timeout), {bell()}, "half a character");
}

TEST(InputDecoder, TheTerminalsOwnSequencesComeFirstAndWaitForTheirEnd) {
  // Both entries collide with the built-in readings on purpose. ESC O A is otherwise the up arrow,
  // ext(72), and ESC [ Q is otherwise a complete F2, so the results show that this table is
  // consulted first.
  InputDecoder d({{"\x1b[Q~", KeyEntry::extended(59)}, {"\x1bOA", KeyEntry::extended(80)}});
  expect_keys(all_of("\x1b[Q~\x1bOA", d), {ext(59), ext(80)}, "own sequences");
  // Were the shorter built-in match taken here, F2 would come out and the ~ would follow as a
  // typed character.
  EXPECT_TRUE(d.feed("\x1b[Q", 0).empty()) << "a prefix of one of them is held";
  expect_keys(d.feed("~", 10), {ext(59)}, "completed");
}

// Terminals that speak the kitty keyboard protocol, asked to report every key
// as an escape code with its text, its events and its alternate keys.
TEST(InputDecoder, TurnsKeysReportedByNumberIntoPcKeys) {
  const Case cases[] = {
      // The text is what is typed; the key and its shifted key stand in for it
      // where a terminal leaves the text out.
      {"a letter by its text", "\x1b[97;;97u\x1b[97;1;97u", {ord('a'), ord('a')}},
      {"Shift with a letter", "\x1b[97:65;2;65u\x1b[97:65;2u", {ord('A'), ord('A')}},
      {"Caps Lock", "\x1b[97;65;65u", {ord('A')}},
      {"Shift with a digit", "\x1b[49:33;2;33u\x1b[49:33;2u", {ord('!'), ord('!')}},
      {"a letter without its text", "\x1b[122u", {ord('z')}},
      {"accented letters and the pilcrow", "\x1b[233;;233u\x1b[182;;182u", {ord(130), ord(20)}},
      {"a character the code page lacks", "\x1b[101;;8364u", {bell()}},
      {"several characters from one key", "\x1b[39;;39:101u", {ord('\''), ord('e')}},
      {"the third level of a layout", "\x1b[113;;64u\x1b[113;7;64u", {ord('@'), ord('@')}},
      {"Space", "\x1b[32;;32u", {ord(' ')}},
      // Ctrl and Alt go by the key, on other alphabets by the PC's layout.
      {"Ctrl+C is the ordinary key 3", "\x1b[99;5u", {ord(3)}},
      {"Ctrl+Alt+C is Ctrl+Break", "\x1b[99;7u", {brk()}},
      {"Ctrl+Shift with a letter", "\x1b[97:65;6u", {ord(1)}},
      {"Alt with letters and digits",
       "\x1b[97;3u\x1b[97:65;4u\x1b[49;3u",
       {ext(30), ext(30), ext(120)}},
      {"Ctrl and Alt on a Cyrillic layout", "\x1b[1089::99;5u\x1b[1092::97;3u", {ord(3), ext(30)}},
      {"Alt with a letter the PC lacks", "\x1b[233;3u", {bare()}},
      // The keys that type control codes.
      {"Esc, Enter, Tab, Backspace",
       "\x1b[27u\x1b[13u\x1b[9u\x1b[127u",
       {ord(27), ord(13), ord(9), ord(8)}},
      {"with modifiers",
       "\x1b[27;3u\x1b[13;5u\x1b[9;2u\x1b[127;5u",
       {ext(1), ord(10), ext(15), ord(127)}},
      // Modifiers alone are presses that enter nothing, at their release;
      // the locks at their press.
      {"Shift, Ctrl and Alt alone, left",
       "\x1b[57441;2u\x1b[57441;1:3u\x1b[57442;5u\x1b[57442;1:3u\x1b[57443;3u\x1b[57443;1:3u",
       {bare(), bare(), bare()}},
      {"right, and the third level shift",
       "\x1b[57447;2u\x1b[57447;1:3u\x1b[57448;5u\x1b[57448;1:3u\x1b[57453u\x1b[57453;1:3u",
       {bare(), bare(), bare()}},
      {"Caps Lock and Num Lock alone", "\x1b[57358u\x1b[57360u", {bare(), bare()}},
      // Releases enter nothing and end no wait; repeats are presses.
      {"releases", "\x1b[57441;1:3u\x1b[97;1:3u\x1b[1;1:3A\x1b[5;1:3~\x1b[27;1:3u", {}},
      {"repeats, of a modifier none",
       "\x1b[97;1:2;97u\x1b[1;1:2B\x1b[57441;2:2u",
       {ord('a'), ext(80)}},
      {"a press with its event", "\x1b[97;1:1;97u\x1b[1;5:1D", {ord('a'), ext(115)}},
      // The cursor, editing and function keys.
      {"arrows plain and with Ctrl", "\x1b[A\x1b[1;5A\x1b[1;3C", {ext(72), ext(141), ext(157)}},
      {"F1 to F4", "\x1b[P\x1b[Q\x1b[13~\x1b[S", {ext(59), ext(60), ext(61), ext(62)}},
      {"modified function keys",
       "\x1b[13;2~\x1b[1;5P\x1b[24;3~\x1b[15;6~",
       {ext(86), ext(94), ext(140), ext(98)}},
      {"editing keys",
       "\x1b[2~\x1b[3;5~\x1b[5;5~\x1b[1;5H",
       {ext(82), ext(147), ext(132), ext(119)}},
      {"F13 and media keys are keys the PC lacks", "\x1b[57376u\x1b[57428u", {bare(), bare()}},
      // Pause and Print Screen.
      {"Ctrl+Pause is Ctrl+Break", "\x1b[57362;5u", {brk()}},
      {"Pause alone", "\x1b[57362u", {bare()}},
      {"Ctrl+Print Screen", "\x1b[57361;5u\x1b[57361u", {ext(114), bare()}},
      // The keypad.
      {"keypad digits with Num Lock", "\x1b[57400;129;49u\x1b[57399;;48u", {ord('1'), ord('0')}},
      {"keypad without Num Lock", "\x1b[57423u\x1b[57419u\x1b[57426u", {ext(71), ext(72), ext(83)}},
      {"keypad centre", "\x1b[57427u\x1b[E", {bare(), bare()}},
      {"keypad operators and Enter",
       "\x1b[57413;;43u\x1b[57411;;42u\x1b[57414u",
       {ord('+'), ord('*'), ord(13)}},
      {"keypad operators with Alt",
       "\x1b[57413;3u\x1b[57412;3u\x1b[57410;3u\x1b[57414;3u",
       {ext(78), ext(74), ext(164), ext(166)}},
  };
  for (const Case& c : cases) expect_keys(all_of(c.bytes), c.keys, c.name);
}

TEST(InputDecoder, AltWithKeypadDigitsTypesTheirCodeWhenAltIsLetGo) {
  const Case cases[] = {
      {"Alt 1 3 0 is e acute",
       "\x1b[57443;3u\x1b[57400;3u\x1b[57400;3:3u\x1b[57402;3u\x1b[57399;3u"
       "\x1b[57443;1:3u",
       {bare(), bare(), bare(), ord(130)}},
      {"Num Lock off: End, PgDn, Ins are 1, 3, 0",
       "\x1b[57449;3u\x1b[57424;3u\x1b[57422;3u\x1b[57425;3u\x1b[57449;1:3u",
       {bare(), bare(), bare(), ord(130)}},
      {"Num Lock pressed in between keeps the code",
       "\x1b[57360u\x1b[57400;131u\x1b[57360;129:3u\x1b[57360u\x1b[57402;131u\x1b[57443;1:3u",
       {bare(), bare(), bare(), bare(), ord(13)}},
      {"a held Alt repeating keeps the code",
       "\x1b[57443;3u\x1b[57405;3u\x1b[57443;3:2u\x1b[57404;3u\x1b[57443;1:3u",
       {bare(), bare(), ord('A')}},
      {"codes count modulo 256",
       "\x1b[57402;3u\x1b[57401;3u\x1b[57400;3u\x1b[57443;1:3u",
       {bare(), bare(), bare(), ord('A')}},
      {"code 0 types nothing", "\x1b[57399;3u\x1b[57443;1:3u", {bare()}},
      {"another key in between starts over",
       "\x1b[57400;3u\x1b[97;3u\x1b[57443;1:3u",
       {bare(), ext(30)}},
      {"Alt let go with nothing typed: Alt alone", "\x1b[57443;3u\x1b[57443;1:3u", {bare()}},
      {"the focus lost before Alt is let go: no code",
       "\x1b[57443;3u\x1b[57400;3u\x1b[O\x1b[57443;1:3u",
       {bare()}},
  };
  for (const Case& c : cases) expect_keys(all_of(c.bytes), c.keys, c.name);
}

TEST(InputDecoder, EscReportedByNumberArrivesAtOnce) {
  InputDecoder d;
  expect_keys(d.feed("\x1b[27u", 0), {ord(27)}, "Esc without waiting");
  EXPECT_FALSE(d.deadline());
  EXPECT_TRUE(d.feed("\x1b[57441;2u\x1b[57441;1", 10).empty()) << "half a report is held";
  expect_keys(d.feed(":3u", 20), {bare()}, "Shift alone, completed");
}

TEST(InputDecoder, TakesTheTerminalsAnswersOutOfTheKeys) {
  InputDecoder d;
  // The answers stand before, between and after typed letters, so the test also shows that
  // removing them neither loses nor reorders the keys around them.
  expect_keys(d.feed("a\x1b[?31u\x1b[?62;22cb\x1b[?1;2c", 0), {ord('a'), ord('b')}, "keys");
  const std::vector<TerminalReply> want = {
      {TerminalReply::Kind::keyboard_flags},
      {TerminalReply::Kind::device_attributes},
      {TerminalReply::Kind::device_attributes},
  };
  // Replies come in order of arrival. The two answers ending in c carry different numbers yet
  // compare equal to the same plain reply.
  EXPECT_EQ(d.take_replies(), want);
  EXPECT_TRUE(d.take_replies().empty()) << "each reply is handed out once";
  // The start of an answer is held like that of a key. The u that completes it must not come out
  // as a typed letter.
  EXPECT_TRUE(d.feed("\x1b[?0", 10).empty());
  expect_keys(d.feed("u", 20), {}, "a reply split across reads");
  EXPECT_EQ(d.take_replies(), (std::vector<TerminalReply>{{TerminalReply::Kind::keyboard_flags}}));
}

// A terminal that reports releases: a modifier counts as pressed alone at its
// release, and only when no other key went down while it was held, so that
// the Ctrl of Ctrl+C and the Shift of a capital end no wait.
TEST(InputDecoder, AModifierAloneCountsAtItsReleaseWithNothingPressedBetween) {
  const std::string shift_down = "\x1b[57441;2u", shift_up = "\x1b[57441;1:3u";
  const std::string right_shift_down = "\x1b[57447;2u", right_shift_up = "\x1b[57447;1:3u";
  const std::string ctrl_down = "\x1b[57442;5u", ctrl_up = "\x1b[57442;1:3u";
  const std::string alt_down = "\x1b[57443;3u", alt_up = "\x1b[57443;1:3u";
  const Case cases[] = {
      {"Ctrl tapped", ctrl_down + ctrl_up, {bare()}},
      {"Ctrl+C", ctrl_down + "\x1b[99;5u\x1b[99;5:3u" + ctrl_up, {ord(3)}},
      {"Shift with a letter", shift_down + "\x1b[97:65;2;65u" + shift_up, {ord('A')}},
      {"Shift with an arrow in its usual form", shift_down + "\x1b[1;2A" + shift_up, {ext(72)}},
      {"Shift held while it repeats",
       shift_down + "\x1b[57441;2:2u\x1b[57441;2:2u" + shift_up,
       {bare()}},
      {"both Shifts, one press alone at the last release",
       shift_down + right_shift_down + shift_up + right_shift_up,
       {bare()}},
      // The terminal takes Ctrl+Shift+C to copy: it tells of the modifiers,
      // not of the C. Two kinds of modifiers held at once are a chord.
      {"the terminal's own copy keys",
       "\x1b[57442u\x1b[57441;5u\x1b[57441;6:3u\x1b[57442;5:3u",
       {}},
      {"Shift with Ctrl held", ctrl_down + "\x1b[57441;6u" + shift_up + ctrl_up, {}},
      {"a key let go while Shift is held is no key pressed",
       "\x1b[97;;97u" + shift_down + "\x1b[97;2:3u" + shift_up,
       {ord('a'), bare()}},
      {"a release whose press came before the start", shift_up, {}},
      {"a chord does not spoil the next tap",
       ctrl_down + "\x1b[99;5u" + ctrl_up + ctrl_down + ctrl_up,
       {ord(3), bare()}},
      {"a character typed as text while Ctrl is held", ctrl_down + "x" + ctrl_up, {ord('x')}},
      // Alt+Tab: the window manager takes the Tab, the terminal tells only
      // of the focus going, and of Alt's release wherever the focus is then.
      {"Alt held as the focus went elsewhere", alt_down + "\x1b[O" + alt_up, {}},
      {"Alt+Tab away and back, Alt let go here", alt_down + "\x1b[O\x1b[I" + alt_up, {}},
      // Let go while the focus was elsewhere, a modifier is not held ever after.
      {"a tap after Ctrl was let go elsewhere",
       ctrl_down + "\x1b[O\x1b[I" + ctrl_down + ctrl_up,
       {bare()}},
  };
  for (const Case& c : cases) expect_keys(all_of(c.bytes), c.keys, c.name);

  InputDecoder d;
  EXPECT_TRUE(d.feed(ctrl_down, 0).empty()) << "nothing at the press";
  expect_keys(d.feed(ctrl_up, 400'000), {bare()}, "at the release, however late");
}

// A terminal's bytes as they arrive: at their times, with the held bytes
// settled at their deadlines in between, as the device does.
struct Read {
  Micros at;
  std::string bytes;
};

std::vector<Keystroke> play(InputDecoder& d, const std::vector<Read>& reads, Micros until) {
  std::vector<Keystroke> keys;
  const auto settle_before = [&](Micros t) {
    for (auto due = d.deadline(); due && *due < t; due = d.deadline()) {
      const std::vector<Keystroke> settled = d.expire(*due);
      keys.insert(keys.end(), settled.begin(), settled.end());
      if (d.deadline() == due) break;
    }
  };
  for (const Read& r : reads) {
    settle_before(r.at);
    const std::vector<Keystroke> got = d.feed(r.bytes, r.at);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  settle_before(until + 1);
  return keys;
}

// Every byte of `bytes` on its own, `gap` apart from `start` on.
std::vector<Read> spaced(std::string_view bytes, Micros start, Micros gap) {
  std::vector<Read> reads;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    reads.push_back({start + static_cast<Micros>(i) * gap, std::string(1, bytes[i])});
  return reads;
}

const std::vector<TerminalReply> flags_and_attributes = {{TerminalReply::Kind::keyboard_flags},
                                                         {TerminalReply::Kind::device_attributes}};

TEST(InputDecoder, AnAnswerDueIsWaitedForHoweverFarApartItsBytesCome) {
  constexpr std::string_view answer = "\x1b[?0u\x1b[?62;22c";
  for (const Micros gap : {Micros{300'000}, Micros{450'000}}) {
    InputDecoder d;
    d.expect_reply(0);
    std::vector<Read> reads = spaced(answer, 1'500'000, gap);
    const Micros after = reads.back().at + 100'000;
    reads.push_back({after, "x"});
    expect_keys(play(d, reads, after + 10'000'000), {ord('x')},
                "answer " + std::to_string(gap) + " us apart");
    EXPECT_EQ(d.take_replies(), flags_and_attributes);
    // Once the answer is in, an ESC is the Esc key as soon as ever.
    EXPECT_TRUE(d.feed("\x1b", after + 200'000).empty());
    EXPECT_EQ(d.deadline(), after + 200'000 + InputDecoder::escape_timeout);
  }
  // Unasked, bytes that far apart are keys: the question is what makes the
  // wait longer.
  InputDecoder unasked;
  expect_keys(play(unasked, spaced("\x1b[?", 0, 300'000), 1'000'000), {ord(27), ord('['), ord('?')},
              "no question asked");
}

TEST(InputDecoder, AnEscTypedWhileAnAnswerIsDueIsStillTheEscKey) {
  InputDecoder d;
  d.expect_reply(0);
  EXPECT_TRUE(d.feed("\x1b", 100'000).empty());
  ASSERT_EQ(d.deadline(), 100'000 + InputDecoder::reply_escape_gap);
  EXPECT_TRUE(d.expire(100'000 + InputDecoder::reply_escape_gap - 1).empty());
  expect_keys(d.expire(100'000 + InputDecoder::reply_escape_gap), {ord(27)}, "Esc, later");
  // The wait ends with the question's time: an answer that never came holds
  // no key back for long.
  EXPECT_TRUE(d.feed("\x1b", InputDecoder::reply_wait).empty());
  EXPECT_EQ(d.deadline(), InputDecoder::reply_wait + InputDecoder::escape_timeout);
}

TEST(InputDecoder, WhereEveryKeyIsReportedAnEscAlwaysBeginsASequence) {
  InputDecoder d;
  d.every_key_reported();
  // A string whose bytes come 200 ms apart is still skipped whole.
  expect_keys(play(d, spaced("\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\", 0, 200'000), 20'000'000), {},
              "a string spaced out");
  // The Esc key itself comes by number, at once.
  expect_keys(d.feed("\x1b[27u", 30'000'000), {ord(27)}, "Esc by number");
}

TEST(InputDecoder, AnAnswerCutShortIsDroppedAndTheKeyBehindItKept) {
  struct Timed {
    const char* name;
    std::vector<Read> reads;
    std::vector<Want> keys;
  } const cases[] = {
      {"a key soon after", {{0, "\x1b[?"}, {300'000, "x"}}, {ord('x')}},
      {"a key long after", {{0, "\x1b[?"}, {5'000'000, "x"}}, {ord('x')}},
      {"in one read", {{0, "\x1b[?x"}}, {ord('x')}},
      {"cut among the parameters", {{0, "\x1b[?62;"}, {300'000, "a"}}, {ord('a')}},
      {"a key that could end an answer", {{0, "\x1b[?"}, {300'000, "u"}}, {ord('u')}},
      {"the next answer behind it", {{0, "\x1b[?\x1b[?62;22c"}, {300'000, "x"}}, {ord('x')}},
      {"an arrow behind it", {{0, "\x1b[?"}, {300'000, "\x1b[A"}}, {ext(72)}},
  };
  for (const Timed& c : cases) {
    InputDecoder d;
    d.expect_reply(0);
    expect_keys(play(d, c.reads, 20'000'000), c.keys, c.name);
  }
}

TEST(InputDecoder, StringsFromTheTerminalAreSkippedWhole) {
  const Case cases[] = {
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\ax", {ord('x')}},
      {"OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {ord('x')}},
      {"DCS", "\x1bP1$r0m\x1b\\x", {ord('x')}},
      {"APC", "\x1b_Gi=1;OK\x1b\\x", {ord('x')}},
      {"PM", "\x1b^private\x1b\\x", {ord('x')}},
      {"cancelled by CAN", "\x1b]52;c;YWJj\x18x", {ord('x')}},
      {"broken off by a sequence", "\x1b]0;title\x1b[Ax", {ext(72), ord('x')}},
      {"two in a row", "\x1b]11;rgb:0/0/0\a\x1bP>|kitty\x1b\\x", {ord('x')}},
      {"Alt with the keys that begin them", std::string("\x1b]"), {ext(27)}},
      {"an unended string, then nothing", "\x1b]11;rgb:0000", {}},
  };
  for (const Case& c : cases) expect_keys(all_of(c.bytes), c.keys, c.name);

  // A byte at a time, as a slow link delivers them, asked for or not.
  constexpr std::string_view colour = "\x1b]11;rgb:0000/0000/0000\x1b\\";
  for (const bool asked : {false, true}) {
    InputDecoder d;
    if (asked) d.expect_reply(0);
    std::vector<Read> reads = spaced(colour, 0, 20'000);
    reads.push_back({reads.back().at + 20'000, "x"});
    expect_keys(play(d, reads, 10'000'000), {ord('x')}, asked ? "asked" : "unasked");
  }

  // A string never ended gives the keys back once the terminal is quiet.
  InputDecoder d;
  EXPECT_TRUE(d.feed("\x1bP1$r", 0).empty());
  ASSERT_EQ(d.deadline(), InputDecoder::reply_gap);
  EXPECT_TRUE(d.expire(InputDecoder::reply_gap).empty());
  EXPECT_FALSE(d.deadline());
  expect_keys(d.feed("x", InputDecoder::reply_gap + 1), {ord('x')}, "a key after it");
}

// Random bytes, heavy in what key reports and strings are made of, in random
// reads: no ordinary key of code 0 comes out, and once their time has passed
// nothing is held back.
TEST(InputDecoder, ArbitraryBytesLeaveNothingHeldAndNoCodeZero) {
  static constexpr char alphabet[] =
      "\x1b[;:?u~ABCDEFHPQRS0123456789c\x7f\x03\xc3\xa9"
      "a]\\\a";
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  InputDecoder d;
  d.expect_reply(0);
  Micros now = 0;
  for (int round = 0; round < 20'000; ++round) {
    std::string bytes;
    const std::uint32_t length = next() % 12;
    for (std::uint32_t i = 0; i < length; ++i) bytes += alphabet[next() % (sizeof alphabet - 1)];
    now += next() % 30'000;
    for (const Keystroke& k : d.feed(bytes, now))
      ASSERT_NE(k.press.entry, KeyEntry::ordinary(0)) << "after " << round << " reads";
    d.take_replies();
  }
  d.expire(now + InputDecoder::reply_gap);
  EXPECT_FALSE(d.deadline());
}

}  // namespace
}  // namespace vx
