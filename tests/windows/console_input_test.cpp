// SPDX-License-Identifier: MIT
// The Windows console's key records as the Console's key presses.
#include "windows/console_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keystrokes.h"

namespace vx {
namespace {

namespace st = console_state;
using namespace vx::testing;

// Feeds hand-built key records to a ConsoleInput and compares the keystrokes it returns with the
// expected ones. One table gives each record a ConsoleInput of its own, so a result there rests on
// that record alone. The other plays a run of records, and losses of focus, through one
// ConsoleInput, because what a modifier's release gives depends on what came since its press. A
// last test covers characters that arrive as two records. Both sides of most comparisons pass
// through `describe`, and within a run the order of the records is part of the case.
ConsoleKeyRecord down(std::uint16_t vk, std::uint16_t scan, char16_t ch, std::uint32_t state = 0) {
  // Filled by position: key down, repeat count, virtual key, scan code, character, modifier state.
  // The count is fixed at 1, so a row that needs another writes its braces out: "a held key
  // repeats" has 3 and expects x three times.
  return {true, 1, vk, scan, ch, state};
}

struct RecordCase {
  const char* name;
  // Modifiers held with the key are given in the record's own state: "Ctrl+Left" expects ext(115)
  // though no Ctrl record came before it.
  ConsoleKeyRecord record;
  // An empty list and {nothing} differ: the first means that `translate` returns no keystroke
  // (Shift going down), the second that it returns one which types nothing (keypad 5 without
  // NumLock).
  std::vector<Keystroke> expected;
};

// Each record alone, as the console reports it (the make codes and virtual
// keys of a US keyboard; wine's console leaves the enhanced flag off and gives
// Esc no character, so both forms appear).
const RecordCase record_cases[] = {
    {"letter", down(0x41, 30, u'a'), {ord('a')}},
    {"shifted letter", down(0x41, 30, u'A', st::shift), {ord('A')}},
    {"digit", down(0x31, 2, u'1'), {ord('1')}},
    {"space", down(0x20, 57, u' '), {ord(32)}},
    {"up arrow", down(0x26, 72, 0, st::enhanced_key), {ext(72)}},
    {"up arrow without the enhanced flag", down(0x26, 72, 0), {ext(72)}},
    {"shifted right arrow", down(0x27, 77, 0, st::enhanced_key | st::shift), {ext(77)}},
    {"keypad 8 with NumLock types its digit", down(0x68, 72, u'8'), {ord('8')}},
    {"keypad 5 without NumLock types nothing", down(0x0C, 76, 0), {nothing}},
    {"Ctrl+Left", down(0x25, 75, 0, st::enhanced_key | st::left_ctrl), {ext(115)}},
    {"Ctrl+PgUp", down(0x21, 73, 0, st::enhanced_key | st::right_ctrl), {ext(132)}},
    {"Ctrl+Up, an enhanced-only key",
     down(0x26, 72, 0, st::enhanced_key | st::left_ctrl),
     {ext(141)}},
    {"Alt+Del", down(0x2E, 83, 0, st::enhanced_key | st::left_alt), {ext(163)}},
    {"Home", down(0x24, 71, 0, st::enhanced_key), {ext(71)}},
    {"Ins", down(0x2D, 82, 0, st::enhanced_key), {ext(82)}},
    {"F1", down(0x70, 59, 0), {ext(59)}},
    {"Shift+F5", down(0x74, 63, 0, st::shift), {ext(88)}},
    {"Ctrl+F10", down(0x79, 68, 0, st::left_ctrl), {ext(103)}},
    {"Alt wins over Ctrl and Shift on F2",
     down(0x71, 60, 0, st::left_alt | st::left_ctrl | st::shift),
     {ext(105)}},
    {"F11", down(0x7A, 87, 0), {ext(133)}},
    {"Shift+F12", down(0x7B, 88, 0, st::shift), {ext(136)}},
    {"Alt+F12", down(0x7B, 88, 0, st::left_alt), {ext(140)}},
    {"Ctrl+C with processed input off", down(0x43, 46, 3, st::left_ctrl), {ord(3)}},
    {"Ctrl+A", down(0x41, 30, 1, st::right_ctrl), {ord(1)}},
    {"Ctrl+2", down(0x32, 3, 0, st::left_ctrl), {ext(3)}},
    {"Ctrl+6", down(0x36, 7, 0x1E, st::left_ctrl), {ord(30)}},
    {"Ctrl+minus", down(0xBD, 12, 0x1F, st::left_ctrl), {ord(31)}},
    {"Ctrl+5 types nothing", down(0x35, 6, 0, st::left_ctrl), {nothing}},
    {"Esc", down(0x1B, 1, 27), {ord(27)}},
    {"Esc without a character", down(0x1B, 1, 0), {ord(27)}},
    {"Alt+Esc", down(0x1B, 1, 27, st::left_alt), {ext(1)}},
    {"Tab", down(0x09, 15, 9), {ord(9)}},
    {"Shift+Tab", down(0x09, 15, 9, st::shift), {ext(15)}},
    {"Ctrl+Tab", down(0x09, 15, 0, st::left_ctrl), {ext(148)}},
    {"Enter", down(0x0D, 28, 13), {ord(13)}},
    {"keypad Enter", down(0x0D, 28, 13, st::enhanced_key), {ord(13)}},
    {"Ctrl+Enter", down(0x0D, 28, 10, st::left_ctrl), {ord(10)}},
    {"Alt+Enter", down(0x0D, 28, 13, st::left_alt), {ext(28)}},
    {"Backspace", down(0x08, 14, 8), {ord(8)}},
    {"Ctrl+Backspace", down(0x08, 14, 127, st::left_ctrl), {ord(127)}},
    {"Alt+A", down(0x41, 30, u'a', st::left_alt), {ext(30)}},
    {"Alt+M, by the key's place", down(0x4D, 50, 0, st::right_alt), {ext(50)}},
    {"Alt+1", down(0x31, 2, u'1', st::left_alt), {ext(120)}},
    {"Alt+0", down(0x30, 11, u'0', st::left_alt), {ext(129)}},
    {"Alt+minus", down(0xBD, 12, u'-', st::left_alt), {ext(130)}},
    {"Alt+equals", down(0xBB, 13, u'=', st::left_alt), {ext(131)}},
    {"Alt+semicolon", down(0xBA, 39, u';', st::left_alt), {ext(39)}},
    {"Alt+keypad minus", down(0x6D, 74, u'-', st::left_alt), {ext(74)}},
    {"Alt+keypad digit composes a code", down(0x61, 79, 0, st::left_alt), {nothing}},
    {"AltGr+Q types @", down(0x51, 16, u'@', st::right_alt | st::left_ctrl), {ord('@')}},
    {"e acute", down(0, 0, u'\u00E9'), {ord(130)}},
    {"omega", down(0, 0, u'\u03A9'), {ord(234)}},
    {"micro sign", down(0xDE, 43, u'\u00B5'), {ord(230)}},
    {"Greek mu typed for the micro sign", down(0, 0, u'\u03BC'), {ord(230)}},
    {"a character code page 437 lacks", down(0, 0, u'\u20AC'), {refused}},
    // A modifier going down is no press yet: it may begin a chord.
    {"Shift going down", down(0x10, 42, 0, st::shift), {}},
    {"Ctrl going down", down(0x11, 29, 0, st::left_ctrl), {}},
    {"Alt going down", down(0x12, 56, 0, st::left_alt), {}},
    {"an unknown key", down(0, 0, 0), {nothing}},
    {"a held key repeats", {true, 3, 0x58, 45, u'x', 0}, {ord('x'), ord('x'), ord('x')}},
    {"a release", {false, 1, 0x41, 30, u'a', 0}, {}},
    {"the release of a Shift this window never saw go down", {false, 1, 0x10, 42, 0, 0}, {}},
    {"Alt let go after a keypad code", {false, 1, 0x12, 56, u'\u00E9', 0}, {ord(130)}},
    {"Ctrl+Break", down(0x03, 70, 0, st::left_ctrl), {brk}},
    {"Ctrl+Break as wine's console window reports it", down(0x03, 69, 0, st::left_ctrl), {brk}},
    {"Ctrl+Alt+C stands for Ctrl+Break", down(0x43, 46, 0, st::left_ctrl | st::left_alt), {brk}},
    {"AltGr+C typing a character is that character",
     down(0x43, 46, u'\u0107', st::right_alt | st::left_ctrl),
     {refused}},
    {"Ctrl+Alt+V", down(0x56, 47, 0, st::left_ctrl | st::left_alt), {ext(47)}},
};

TEST(ConsoleInput, EachRecordGivesThePcKey) {
  for (const RecordCase& c : record_cases) {
    // A new object for each row, since `translate` remembers modifiers between calls. The row
    // releasing a Shift that was never seen going down would otherwise come after one that pressed
    // it.
    ConsoleInput input;
    // EXPECT, not ASSERT, lets the remaining rows run after a failure, and the name tells which
    // row it was.
    EXPECT_EQ(describe(input.translate(c.record)), describe(c.expected)) << c.name;
  }
}

// A release can carry a character too: Alt let go with é in its record gives ord(130). The state
// defaults to 0, as when nothing else is held; the release of C under Ctrl passes `left_ctrl`.
ConsoleKeyRecord up(std::uint16_t vk, std::uint16_t scan, char16_t ch, std::uint32_t state = 0) {
  return {false, 1, vk, scan, ch, state};
}

// Runs of records, with a lost focus where a record has the virtual key 0xFF.
struct RunCase {
  const char* name;
  std::vector<ConsoleKeyRecord> records;
  // The keystrokes of the whole run joined in order, not split by record. That Ctrl going down
  // gives none by itself is checked in the first table.
  std::vector<Keystroke> expected;
};

// Recognised by its virtual key alone and never given to `translate`, so no run can use 0xFF as a
// real key.
const ConsoleKeyRecord focus_lost_mark{true, 1, 0xFF, 0, 0, 0};
// The press already has its own modifier in the state, while the release below has it cleared.
// These constants must stay above `run_cases`, which copies them while it is initialised.
const ConsoleKeyRecord ctrl_down = down(0x11, 29, 0, st::left_ctrl);
const ConsoleKeyRecord ctrl_up = up(0x11, 29, 0);
// Scan code 42 is the left Shift. The right one has the same virtual key, 0x10, and differs only
// by its scan code, 54.
const ConsoleKeyRecord shift_down = down(0x10, 42, 0, st::shift);
const ConsoleKeyRecord shift_up = up(0x10, 42, 0);
const ConsoleKeyRecord alt_down = down(0x12, 56, 0, st::left_alt);

// In the last row Ctrl+A gives ord(1) and the first `ctrl_up` adds nothing, as a key came between.
// The second press starts afresh, so its release adds `nothing`: two keystrokes from five records.
const RunCase run_cases[] = {
    {"Ctrl tapped counts at its release", {ctrl_down, ctrl_up}, {nothing}},
    {"Ctrl held repeats, one press", {ctrl_down, ctrl_down, ctrl_down, ctrl_up}, {nothing}},
    {"Ctrl+C copies and ends nothing",
     {ctrl_down, down(0x43, 46, 3, st::left_ctrl), up(0x43, 46, 3, st::left_ctrl), ctrl_up},
     {ord(3)}},
    {"a capital letter", {shift_down, down(0x41, 30, u'A', st::shift), shift_up}, {ord('A')}},
    {"Ctrl and Shift together count once, at the last release",
     {ctrl_down, shift_down, shift_up, ctrl_up},
     {nothing}},
    {"Alt+Tab: the release lands in another window",
     {alt_down, down(0x09, 15, 9, st::left_alt), focus_lost_mark, up(0x12, 56, 0)},
     {ext(165)}},
    {"Alt held while the focus goes, let go here",
     {alt_down, focus_lost_mark, up(0x12, 56, 0)},
     {}},
    {"left and right Shift are two keys",
     {shift_down, down(0x10, 54, 0, st::shift), up(0x10, 54, 0), shift_up},
     {nothing}},
    {"AltGr+Q types @ and no press alone",
     {ctrl_down, down(0x12, 56, 0, st::right_alt | st::left_ctrl | st::enhanced_key),
      down(0x51, 16, u'@', st::right_alt | st::left_ctrl), up(0x12, 56, 0, st::enhanced_key),
      ctrl_up},
     {ord('@')}},
    {"a keypad code typed with Alt is its character alone",
     {alt_down, down(0x61, 79, 0, st::left_alt), down(0x62, 80, 0, st::left_alt),
      down(0x63, 81, 0, st::left_alt), up(0x12, 56, u'\u00E9')},
     {nothing, nothing, nothing, ord(130)}},
    {"a chord, then a tap",
     {ctrl_down, down(0x41, 30, 1, st::left_ctrl), ctrl_up, ctrl_down, ctrl_up},
     {ord(1), nothing}},
};

TEST(ConsoleInput, AModifierCountsAloneOnlyAtItsReleaseWithNothingBetween) {
  for (const RunCase& c : run_cases) {
    // Lives for the whole run, so that a modifier's press is still known at its release, and no
    // longer, so that no row inherits a held key.
    ConsoleInput input;
    std::vector<Keystroke> got;
    for (const ConsoleKeyRecord& r : c.records) {
      if (r.virtual_key == 0xFF) {
        // Must make the input forget a held modifier: Alt down, focus lost, Alt up is expected to
        // give an empty list.
        input.focus_lost();
        // Without this the mark would also go in as a key pressed between the modifier's press and
        // release.
        continue;
      }
      for (const Keystroke& k : input.translate(r)) got.push_back(k);
    }
    EXPECT_EQ(describe(got), describe(c.expected)) << c.name;
  }
}

TEST(ConsoleInput, CharactersBeyondTheFirstPlaneRingOnceForBothHalves) {
  // Shared by all the calls below, because the first half has to be remembered until the second
  // comes.
  ConsoleInput input;
  // 0xD83D and 0xDE00 are the UTF-16 halves of U+1F600, each in its own record. The first alone
  // gives no keystroke yet.
  EXPECT_TRUE(input.translate(down(0, 0, 0xD83D)).empty());
  // The pair is refused once, just as the single unit of the euro sign is in the first table.
  EXPECT_EQ(describe(input.translate(down(0, 0, 0xDE00))), describe(std::vector{refused}));
  // A second half without its first is no key at all; the next key is itself.
  EXPECT_TRUE(input.translate(down(0, 0, 0xDE00)).empty());
  // Shows that the stray half left nothing behind to join with or swallow the next key.
  EXPECT_EQ(describe(input.translate(down(0x41, 30, u'a'))), describe(std::vector{ord('a')}));
}

}  // namespace
}  // namespace vx
