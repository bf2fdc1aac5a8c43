// SPDX-License-Identifier: MIT
// The PC keyboard's rule from a key and the shift keys held to what the
// Console reads.
#include "console/pc_keyboard.h"

#include <gtest/gtest.h>

#include "support/keystrokes.h"

namespace vx {
namespace {

using namespace vx::testing;

// Checks pc_key, pc_function_key and pc_character against tables of a key, the modifiers held and
// the keystroke the Console should read. The calls stand inside the tables, so all results of a
// table are computed before expect_cases compares the first one. Both sides are compared as text
// from describe, and a mismatch does not stop the cases after it.
constexpr Modifiers none{};
// The flags are shift, ctrl and alt in that order, given by position. All are bool, so a changed
// order in Modifiers would compile and quietly test other keys.
constexpr Modifiers S{true, false, false};
constexpr Modifiers C{false, true, false};
constexpr Modifiers A{false, false, true};
constexpr Modifiers SC{true, true, false};
constexpr Modifiers SA{true, false, true};
constexpr Modifiers CA{false, true, true};
constexpr Modifiers SCA{true, true, true};

// got holds the finished result of the call and not its arguments, so what is the only hint in a
// failure message as to which key was meant.
struct Case {
  const char* what;
  Keystroke got;
  Keystroke want;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(describe(c.got), describe(c.want)) << c.what;
}

// Where several modifiers are held, Alt wins over Ctrl and Ctrl over Shift: Tab with Shift and
// Ctrl is ctrl_tab, Up with Ctrl and Alt is alt_up. A modifier without a code of its own falls
// back to the plain key, as Shift+Up does, while Pause without Ctrl gives nothing. Function keys
// do not form one run: Shift+F10 is 93, but Shift+F12 is 136 and not 95.
TEST(PcKeyboard, NamedKeysWithTheirModifiers) {
  expect_cases({
      {"Up", pc_key(PcKey::up, none), ext(scan::up)},
      {"Shift+Up is Up", pc_key(PcKey::up, S), ext(scan::up)},
      {"Ctrl+Up", pc_key(PcKey::up, C), ext(scan::ctrl_up)},
      {"Alt wins over Ctrl on Up", pc_key(PcKey::up, CA), ext(scan::alt_up)},
      {"Ctrl+PgUp", pc_key(PcKey::page_up, C), ext(scan::ctrl_page_up)},
      {"Alt+Del", pc_key(PcKey::del, A), ext(scan::alt_del)},
      {"Tab", pc_key(PcKey::tab, none), ord(9)},
      {"Shift+Tab", pc_key(PcKey::tab, S), ext(scan::shift_tab)},
      {"Ctrl wins over Shift on Tab", pc_key(PcKey::tab, SC), ext(scan::ctrl_tab)},
      {"Alt wins over Shift on Tab", pc_key(PcKey::tab, SA), ext(scan::alt_tab)},
      {"Enter", pc_key(PcKey::enter, S), ord(13)},
      {"Ctrl+Enter", pc_key(PcKey::enter, C), ord(10)},
      {"Alt+Enter", pc_key(PcKey::enter, CA), ext(scan::alt_enter)},
      {"Esc", pc_key(PcKey::escape, C), ord(27)},
      {"Alt+Esc", pc_key(PcKey::escape, A), ext(scan::alt_escape)},
      {"Backspace", pc_key(PcKey::backspace, S), ord(8)},
      {"Ctrl+Backspace", pc_key(PcKey::backspace, C), ord(127)},
      {"Alt+Backspace", pc_key(PcKey::backspace, A), ext(scan::alt_backspace)},
      {"Space with anything", pc_key(PcKey::space, SCA), ord(' ')},
      {"keypad / types /", pc_key(PcKey::keypad_divide, S), ord('/')},
      {"Ctrl+keypad / as on an enhanced keyboard", pc_key(PcKey::keypad_divide, C), ext(149)},
      {"Alt+keypad /", pc_key(PcKey::keypad_divide, A), ext(164)},
      {"Ctrl+keypad *", pc_key(PcKey::keypad_multiply, C), ext(150)},
      {"Alt+keypad *", pc_key(PcKey::keypad_multiply, A), ext(55)},
      {"Ctrl+keypad -", pc_key(PcKey::keypad_subtract, C), ext(142)},
      {"Alt+keypad -", pc_key(PcKey::keypad_subtract, A), ext(74)},
      {"Ctrl+keypad +", pc_key(PcKey::keypad_add, C), ext(144)},
      {"Alt+keypad +", pc_key(PcKey::keypad_add, A), ext(78)},
      {"keypad Enter", pc_key(PcKey::keypad_enter, none), ord(13)},
      {"Ctrl+keypad Enter", pc_key(PcKey::keypad_enter, C), ord(10)},
      {"Alt+keypad Enter", pc_key(PcKey::keypad_enter, A), ext(166)},
      {"keypad centre", pc_key(PcKey::keypad_centre, C), nothing},
      {"Print Screen", pc_key(PcKey::print_screen, none), nothing},
      {"Ctrl+Print Screen", pc_key(PcKey::print_screen, C), ext(scan::ctrl_print_screen)},
      {"Pause", pc_key(PcKey::pause, S), nothing},
      {"Ctrl+Pause is Ctrl+Break", pc_key(PcKey::pause, C), brk},
      {"F1", pc_function_key(1, none), ext(59)},
      {"Shift+F10", pc_function_key(10, S), ext(93)},
      {"Ctrl+Alt+F2 is Alt+F2", pc_function_key(2, CA), ext(105)},
      {"Shift+F12", pc_function_key(12, S), ext(136)},
  });
}

// With Alt the code belongs to the key on the US layout, so a shifted sign counts as the key it
// sits on: '!' gives the code of Alt+1. The digits run on from 120 for Alt+1 to 122 for Alt+3,
// with 0 last at 129. With Ctrl a letter gives its place in the alphabet, 26 for Z, whether or not
// Shift is held. The signs from '[' to '_' give their low five bits: '^' is 0x5E, which leaves
// 0x1E, or 30.
TEST(PcKeyboard, CharactersWithTheirModifiers) {
  // Ctrl+Alt is treated as Alt except with C, which is Ctrl+Break. Shift raises a letter but
  // leaves a digit as it came, because the device has already reported the shifted sign. The
  // results nothing and refused differ: Ctrl+5 is a key without a code, while the euro sign is a
  // character that code page 437 cannot hold.
  expect_cases({
      {"a", pc_character('a', none), ord('a')},
      {"Shift+a", pc_character('a', S), ord('A')},
      {"a capital stays one", pc_character('A', S), ord('A')},
      {"Shift with a digit", pc_character('1', S), ord('1')},
      {"Ctrl+a", pc_character('a', C), ord(1)},
      {"Ctrl+Shift+Z", pc_character('Z', SC), ord(26)},
      {"Alt+q", pc_character('q', A), ext(16)},
      {"Alt+M", pc_character('M', SA), ext(50)},
      {"Ctrl+Alt+C is Ctrl+Break", pc_character('c', CA), brk},
      {"Ctrl+Alt+Shift+C too", pc_character('C', SCA), brk},
      {"Ctrl+Alt with another letter is Alt with it", pc_character('v', CA), ext(47)},
      {"Alt+1", pc_character('1', A), ext(scan::alt_1)},
      {"Alt+0", pc_character('0', A), ext(129)},
      {"Alt+! is Alt+1", pc_character('!', SA), ext(scan::alt_1)},
      {"Alt+_ is Alt+-", pc_character('_', A), ext(scan::alt_minus)},
      {"Alt++ is Alt+=", pc_character('+', A), ext(scan::alt_equals)},
      {"Alt+{", pc_character('{', A), ext(26)},
      {"Alt+?", pc_character('?', A), ext(53)},
      {"Alt+`", pc_character('`', A), ext(41)},
      {"Alt with a digit wins over Ctrl", pc_character('3', CA), ext(122)},
      {"Ctrl+2 is the NUL key", pc_character('2', C), ext(scan::ctrl_2)},
      {"Ctrl+@ too", pc_character('@', SC), ext(scan::ctrl_2)},
      {"Ctrl+6", pc_character('6', C), ord(30)},
      {"Ctrl+^", pc_character('^', C), ord(30)},
      {"Ctrl+-", pc_character('-', C), ord(31)},
      {"Ctrl+_", pc_character('_', C), ord(31)},
      {"Ctrl+[", pc_character('[', C), ord(27)},
      {"Ctrl+{", pc_character('{', SC), ord(27)},
      {"Ctrl+\\", pc_character('\\', C), ord(28)},
      {"Ctrl+]", pc_character(']', C), ord(29)},
      {"Ctrl+5 types nothing", pc_character('5', C), nothing},
      {"Ctrl+= types nothing", pc_character('=', C), nothing},
      {"Alt with a letter the US layout lacks", pc_character(U'\u00E9', A), nothing},
      {"e acute", pc_character(U'\u00E9', none), ord(130)},
      {"the pilcrow", pc_character(U'\u00B6', none), ord(20)},
      {"the euro sign, which code page 437 lacks", pc_character(U'\u20AC', none), refused},
      {"Space", pc_character(' ', C), ord(' ')},
  });
}

}  // namespace
}  // namespace vx
