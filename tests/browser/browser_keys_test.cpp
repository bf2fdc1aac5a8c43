// SPDX-License-Identifier: MIT
#include "browser/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vx {
namespace {

// Checks how a key reported by a browser, as its text, its place on the keyboard and its modifier
// flags, turns into the keystroke a PC program would read. The tables of single keys go through
// expect_meanings, which calls browser_keystroke for each row and compares the whole result. Those
// rows are independent of each other. The last test instead feeds ordered events to
// browser_event_keystroke, where one ModifierAlone carries what happened earlier in the sequence,
// so there the order of the steps matters.
constexpr unsigned S = browser_shift, C = browser_ctrl, A = browser_alt, G = browser_alt_graph;

// Three results that must stay apart: none is no keystroke (an empty optional), refused is a
// keystroke marking a character that cannot be entered, and press is a keystroke whose entry may
// itself be empty.
enum class Kind { none, press, refused };

struct Case {
  const char* key;
  const char* code;
  unsigned modifiers;
  Kind kind;
  // Left empty on a press row, it means the key counts as pressed but enters nothing, which
  // differs from none. On none and refused rows the value is never compared.
  std::optional<KeyEntry> entry;  // for presses
};

constexpr auto press = Kind::press;
constexpr auto none = Kind::none;
constexpr auto refused = Kind::refused;
// Takes an int so that rows can give a character or a code page number; the cast keeps the low
// eight bits, so values must lie within 0 to 255.
constexpr KeyEntry ord(int c) {
  return KeyEntry::ordinary(static_cast<std::uint8_t>(c));
}
constexpr KeyEntry ext(int s) {
  return KeyEntry::extended(static_cast<std::uint8_t>(s));
}

std::string describe(const Case& c) {
  return std::string(c.key) + " / " + c.code + " / modifiers " + std::to_string(c.modifiers);
}

// A mismatch is recorded without stopping, so one run reports each wrong row, identified by its
// key, place and modifier flags.
void expect_meanings(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const std::optional<Keystroke> got = browser_keystroke({c.key, c.code, c.modifiers});
    // The outer optional says whether there is a keystroke at all, the one inside KeyPress whether
    // it enters anything. Wrapping c.entry even when it is empty keeps a lone Shift from comparing
    // equal to an ignored key.
    const std::optional<Keystroke> want = c.kind == none ? std::nullopt
                                          : c.kind == refused
                                              ? std::optional(Keystroke::refused_character())
                                              : std::optional(Keystroke{KeyPress{c.entry}});
    EXPECT_EQ(got, want) << describe(c);
  }
}

// The numbers are code page positions, not Unicode: the micro sign is U+00B5 but enters 230.
// AltGraph in the flags keeps Ctrl and Alt from turning the @ into a combination. A character the
// code page lacks is refused, not dropped as none.
TEST(BrowserKeys, CharactersAsTypedInCodePage437) {
  expect_meanings({
      {"a", "KeyA", 0, press, ord('a')},
      {"A", "KeyA", S, press, ord('A')},
      {"7", "Numpad7", 0, press, ord('7')},
      {".", "NumpadDecimal", 0, press, ord('.')},
      {" ", "Space", C, press, ord(' ')},
      {"µ", "KeyM", G, press, ord(230)},
      {"\xCE\xA9", "", 0, press, ord(234)},                // Greek capital omega
      {"@", "KeyQ", C | A | G, press, ord('@')},           // third level: the layout's character
      {"\xE2\x82\xAC", "KeyE", G, refused, std::nullopt},  // the euro sign
      {"\xF0\x9F\x98\x80", "", 0, refused, std::nullopt},  // outside the basic plane
  });
}

// What input methods for East Asian scripts type: the full-width forms are
// their ASCII characters, and the code page's signs among them its own.
TEST(BrowserKeys, FullWidthFormsTypeTheirNarrowCharacters) {
  // Full-width forms lie 0xFEE0 above ASCII: U+FF14 less 0xFEE0 is 0x34, the digit 4, and U+FF5E
  // gives 0x7E, the tilde. The ideographic space, yen and pound fall outside that run, so the
  // subtraction does not cover them.
  expect_meanings({
      {"\xEF\xBC\x94", "", 0, press, ord('4')},        // full-width 4
      {"\xEF\xBC\x8E", "", 0, press, ord('.')},        // full-width full stop
      {"\xEF\xBC\xA5", "", 0, press, ord('E')},        // full-width E
      {"\xEF\xBD\x9E", "", 0, press, ord('~')},        // the last of the forms
      {"\xE3\x80\x80", "", 0, press, ord(' ')},        // ideographic space
      {"\xEF\xBF\xA5", "", 0, press, ord(157)},        // full-width yen
      {"\xEF\xBF\xA1", "", 0, press, ord(156)},        // full-width pound
      {"\xEF\xBD\xA1", "", 0, refused, std::nullopt},  // a half-width form: no such character
      {"\xEF\xBD\x91", "KeyQ", C, press, ord(17)},     // Ctrl with a full-width q is Ctrl+Q
  });
  // Meta is a modifier to the browser but not here, in line with the none it gives as a key in the
  // next test.
  EXPECT_TRUE(browser_modifier_key("Control"));
  EXPECT_FALSE(browser_modifier_key("Meta"));
}

// This is the meaning of the key by itself, whatever the timing; in the event sequences further
// down, pressing a modifier gives nothing until its release.
TEST(BrowserKeys, ModifiersAloneEndAWaitAndEnterNothing) {
  expect_meanings({
      {"Shift", "ShiftLeft", S, press, std::nullopt},
      {"Control", "ControlRight", C, press, std::nullopt},
      {"Alt", "AltLeft", A, press, std::nullopt},
      {"AltGraph", "AltRight", G, press, std::nullopt},
      {"Clear", "Numpad5", 0, press, std::nullopt},
      {"CapsLock", "CapsLock", 0, none, std::nullopt},
      {"Meta", "MetaLeft", 0, none, std::nullopt},
      {"Unidentified", "", 0, none, std::nullopt},
      {"Pause", "Pause", 0, press, std::nullopt},
  });
}

// F1 to F10 have consecutive codes within each modifier group, so Ctrl+F10 is ctrl_f1 + 9, while
// F11 and F12 have codes of their own. Alt outranks Ctrl, and Ctrl outranks Shift: Ctrl+Alt+F5 is
// alt_f1 + 4 and Ctrl+Shift+F12 is ctrl_f12.
TEST(BrowserKeys, CursorEditingAndFunctionKeys) {
  expect_meanings({
      {"ArrowUp", "ArrowUp", 0, press, ext(scan::up)},
      {"ArrowUp", "Numpad8", S, press, ext(scan::up)},
      {"ArrowLeft", "ArrowLeft", C, press, ext(scan::ctrl_left)},
      {"Home", "Home", A, press, ext(scan::alt_home)},
      {"PageDown", "PageDown", C, press, ext(scan::ctrl_page_down)},
      {"Insert", "Insert", 0, press, ext(scan::ins)},
      {"Delete", "Delete", C | A, press, ext(scan::alt_del)},
      {"F1", "F1", 0, press, ext(scan::f1)},
      {"F1", "F1", S, press, ext(scan::shift_f1)},
      {"F10", "F10", C, press, ext(scan::ctrl_f1 + 9)},
      {"F5", "F5", C | A, press, ext(scan::alt_f1 + 4)},
      {"F11", "F11", 0, press, ext(scan::f11)},
      {"F12", "F12", S | C, press, ext(scan::ctrl_f12)},
      {"F12", "F12", A, press, ext(scan::alt_f12)},
      {"F13", "F13", 0, none, std::nullopt},
      {"F0", "", 0, none, std::nullopt},
      {"Enter", "Enter", 0, press, ord(13)},
      {"Enter", "NumpadEnter", C, press, ord(10)},
      {"Enter", "Enter", A, press, ext(scan::alt_enter)},
      {"Escape", "Escape", 0, press, ord(27)},
      {"Escape", "Escape", A, press, ext(scan::alt_escape)},
      {"Tab", "Tab", 0, press, ord(9)},
      {"Tab", "Tab", S, press, ext(scan::shift_tab)},
      {"Tab", "Tab", C, press, ext(scan::ctrl_tab)},
      {"Backspace", "Backspace", 0, press, ord(8)},
      {"Backspace", "Backspace", C, press, ord(127)},
      {"Backspace", "Backspace", A, press, ext(scan::alt_backspace)},
      {"PrintScreen", "PrintScreen", C, press, ext(scan::ctrl_print_screen)},
  });
}

// Ctrl with a letter gives its position in the alphabet, with or without Shift: c is 3, z is 26.
// The q typed on the KeyA place gives 17, not 1, because a plain letter beats the place. Where the
// text is no such letter the place decides, as for the @ on Digit2. Alt+0 is alt_1 + 9, since 0
// follows 9 on the digit row.
TEST(BrowserKeys, CtrlAndAltCombinationsAsThePcReportsThem) {
  expect_meanings({
      {"c", "KeyC", C, press, ord(3)},
      {"C", "KeyC", C | S, press, ord(3)},
      {"z", "KeyZ", C, press, ord(26)},
      {"x", "KeyX", A, press, ext(*scan::alt_letter('x'))},
      // Alt on some systems types another character: the key's place counts.
      {"\xC3\xA5", "KeyA", A, press, ext(*scan::alt_letter('a'))},
      // A layout whose letter sits elsewhere: the letter counts.
      {"q", "KeyA", C, press, ord(17)},
      {"1", "Digit1", A, press, ext(scan::alt_1)},
      {"0", "Digit0", A, press, ext(scan::alt_1 + 9)},
      {"@", "Digit2", C | S, press, ext(scan::ctrl_2)},
      {"6", "Digit6", C, press, ord(30)},
      {"5", "Digit5", C, press, std::nullopt},
      {"-", "Minus", A, press, ext(scan::alt_minus)},
      {"=", "Equal", A, press, ext(scan::alt_equals)},
      {";", "Semicolon", A, press, ext(39)},
      {"[", "BracketLeft", C, press, ord(27)},
      {"\\", "Backslash", C, press, ord(28)},
      {"-", "Minus", C, press, ord(31)},
      {"/", "NumpadDivide", A, press, ext(164)},
      {"+", "NumpadAdd", C, press, ext(144)},
      // Alt wins over Ctrl, as on the function keys.
      {"k", "KeyK", C | A, press, ext(*scan::alt_letter('k'))},
      {"Enter", "NumpadEnter", A, press, ext(scan::alt_keypad_enter)},
      {"/", "NumpadDivide", C, press, ext(scan::ctrl_keypad_divide)},
  });
}

// Ctrl+Alt+C is the exception to Alt winning over Ctrl, which holds for K above. With AltGraph
// also set, the same key is just the letter c.
TEST(BrowserKeys, CtrlBreakFromPauseCancelAndCtrlAltC) {
  expect_meanings({
      {"Pause", "Pause", C, press, KeyEntry::break_entry()},
      {"Cancel", "Pause", C, press, KeyEntry::break_entry()},
      {"c", "KeyC", C | A, press, KeyEntry::break_entry()},
      {"C", "KeyC", C | A | S, press, KeyEntry::break_entry()},
      // Ctrl+Alt from the third-level key is no Ctrl+Break.
      {"c", "KeyC", C | A | G, press, ord('c')},
  });
}

// The page's events in the order it queued them, and what each is to the
// program: a modifier counts alone only at its release, with no other key,
// no key the page kept (a copy, a paste) and no loss of the focus between.
TEST(BrowserKeys, AModifierCountsAloneAtItsReleaseWithNothingBetween) {
  using E = BrowserEvent;
  struct Step {
    E kind;
    const char* key;
    // The flags as they stand after the event: pressing Control carries C, releasing it carries 0,
    // or S while Shift is still down.
    unsigned modifiers;
    // Only none and press are told apart in these steps.
    Kind want;
    std::optional<KeyEntry> entry;
  };
  // With Shift and Ctrl held together, the first release gives nothing and only the last one, with
  // no modifier left down, counts. The final sequence shows that a chord spoils just its own
  // release: the next Ctrl pressed and released alone counts again.
  const std::vector<std::pair<const char*, std::vector<Step>>> sequences = {
      {"Ctrl alone", {{E::press, "Control", C, none, {}}, {E::release, "Control", 0, press, {}}}},
      {"Ctrl+C copied by the page",
       {{E::press, "Control", C, none, {}},
        {E::kept_by_page, "", 0, none, {}},
        {E::release, "Control", 0, none, {}}}},
      {"Ctrl+C to the program",
       {{E::press, "Control", C, none, {}},
        {E::press, "c", C, press, ord(3)},
        {E::release, "Control", 0, none, {}}}},
      {"Alt+Tab",
       {{E::press, "Alt", A, none, {}},
        {E::focus_lost, "", 0, none, {}},
        {E::release, "Alt", 0, none, {}}}},
      {"Shift and Ctrl together",
       {{E::press, "Shift", S, none, {}},
        {E::press, "Control", S | C, none, {}},
        {E::release, "Control", S, none, {}},
        {E::release, "Shift", 0, press, {}}}},
      {"a release with no press seen", {{E::release, "Shift", 0, none, {}}}},
      {"a chord, then Ctrl alone",
       {{E::press, "Control", C, none, {}},
        {E::press, "F6", C, press, ext(scan::ctrl_f1 + 5)},
        {E::release, "Control", 0, none, {}},
        {E::press, "Control", C, none, {}},
        {E::release, "Control", 0, press, {}}}},
  };
  for (const auto& [name, steps] : sequences) {
    // Created once per sequence: it must live across the steps, because a release is judged by
    // what came before, and must start fresh, or a modifier from one sequence could count in the
    // next.
    ModifierAlone alone;
    int i = 0;
    for (const Step& s : steps) {
      // The key text stands in for the place as well, as the steps here are decided by the text.
      const std::optional<Keystroke> got =
          browser_event_keystroke(s.kind, {s.key, s.key, s.modifiers}, alone);
      const std::optional<Keystroke> want =
          s.want == none ? std::nullopt : std::optional(Keystroke{KeyPress{s.entry}});
      // Later steps still run after a mismatch, on the state left by the earlier ones, so the
      // first step reported, counted from 0, is the one to look at.
      EXPECT_EQ(got, want) << name << ", step " << i;
      ++i;
    }
  }
}

}  // namespace
}  // namespace vx
