// SPDX-License-Identifier: MIT
// The same key presses as the terminal, the browser, the Windows console and
// a key script report them: each device must hand the Console the same key.
// Every translation is portable logic, built and tested on every machine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/browser_keys.h"
#include "headless/key_script.h"
#include "support/keystrokes.h"
#include "terminal/input_decoder.h"
#include "windows/console_input.h"

namespace vx {
namespace {

namespace st = console_state;
using namespace vx::testing;

// Runs one table of key presses through the translation of each device and compares the keystrokes
// that come out, as text from describe, with the one the table expects. from_terminal,
// from_browser and from_script each turn a device's own form into a list of Keystroke; the Windows
// form goes through a ConsoleInput in the test itself. Since whole lists are compared, a second
// key after the right one fails as well. Each decoder is built anew for its input, so no row
// depends on the one before. A second test feeds malformed UTF-8 to the terminal, the browser and
// the script.
constexpr unsigned BS = browser_shift, BC = browser_ctrl, BA = browser_alt;
// The Ctrl and Alt bits are those of the left keys, so no row presses the right ones. WE tells
// apart keys that share both codes: 0x0D with make code 28 and WA is Alt+Enter, ext(28), and the
// same with WE added is Alt+keypad Enter, ext(166).
constexpr std::uint32_t WS = st::shift, WC = st::left_ctrl, WA = st::left_alt,
                        WE = st::enhanced_key;

// The values fill ConsoleKeyRecord by position. vk and make have the same type, so swapping them
// in a row would still compile and name another key.
ConsoleKeyRecord down(std::uint16_t vk, std::uint16_t make, char16_t ch, std::uint32_t state = 0) {
  return {true, 1, vk, make, ch, state};
}

// One key press in each device's own terms; an empty form is one the device
// cannot report.
struct Event {
  const char* name;
  // A std::string and not a char pointer, because Ctrl+2 is a single NUL byte, which a pointer
  // would show as an empty text. There is no empty form here: the test feeds this field for every
  // row.
  std::string terminal;
  std::optional<BrowserKey> browser;
  // The press alone; the test derives the release from a copy of it.
  std::optional<ConsoleKeyRecord> windows;
  // nullptr leaves the key script out, as in the euro sign's row.
  const char* script;
  Keystroke want;
};

// In the terminal's CSI forms the modifier number is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl:
// Ctrl+Alt+Up is 1 + 2 + 4 = 7, hence "\x1b[1;7A". A ":3" after it marks a release, so "Shift
// alone" holds both the press and the release. Alt+1 splits its literal because a hex escape takes
// in every hex digit that follows, and "\x1b1" would be read as one number too large for a char.
const Event events[] = {
    {"a", "a", BrowserKey{"a", "KeyA", 0}, down(0x41, 30, u'a'), "a", ord('a')},
    {"Shift+a", "\x1b[97:65;2u", BrowserKey{"A", "KeyA", BS}, down(0x41, 30, u'A', WS), "<S-a>",
     ord('A')},
    {"Ctrl+a", "\x01", BrowserKey{"a", "KeyA", BC}, down(0x41, 30, 1, WC), "<C-a>", ord(1)},
    {"Alt+x", "\x1bx", BrowserKey{"x", "KeyX", BA}, down(0x58, 45, u'x', WA), "<A-x>", ext(45)},
    {"Ctrl+Alt+C", "\x1b\x03", BrowserKey{"c", "KeyC", BC | BA}, down(0x43, 46, 0, WC | WA),
     "<C-A-c>", brk},
    {"Ctrl+Alt+V", "\x1b\x16", BrowserKey{"v", "KeyV", BC | BA}, down(0x56, 47, 0, WC | WA),
     "<C-A-v>", ext(47)},
    {"Alt+1",
     "\x1b"
     "1",
     BrowserKey{"1", "Digit1", BA}, down(0x31, 2, u'1', WA), "<A-1>", ext(120)},
    {"Alt+Shift+1", "\x1b!", BrowserKey{"!", "Digit1", BA | BS}, down(0x31, 2, u'!', WA | WS),
     "<A-!>", ext(120)},
    {"Ctrl+2", std::string(1, '\0'), BrowserKey{"2", "Digit2", BC}, down(0x32, 3, 0, WC), "<C-2>",
     ext(3)},
    {"Ctrl+6", "\x1e", BrowserKey{"6", "Digit6", BC}, down(0x36, 7, 0x1E, WC), "<C-6>", ord(30)},
    {"Ctrl+[", "\x1b[91;5u", BrowserKey{"[", "BracketLeft", BC}, down(0xDB, 26, 0x1B, WC), "<C-[>",
     ord(27)},
    {"Alt+[", "\x1b[91;3u", BrowserKey{"[", "BracketLeft", BA}, down(0xDB, 26, u'[', WA), "<A-[>",
     ext(26)},
    {"Alt+Shift+/", "\x1b?", BrowserKey{"?", "Slash", BA | BS}, down(0xBF, 53, u'?', WA | WS),
     "<A-?>", ext(53)},
    {"Alt+-", "\x1b-", BrowserKey{"-", "Minus", BA}, down(0xBD, 12, u'-', WA), "<A-->", ext(130)},
    {"Enter", "\r", BrowserKey{"Enter", "Enter", 0}, down(0x0D, 28, 13), "<Enter>", ord(13)},
    {"Ctrl+Enter", "\x1b[13;5u", BrowserKey{"Enter", "Enter", BC}, down(0x0D, 28, 10, WC),
     "<C-Enter>", ord(10)},
    {"Alt+Enter", "\x1b\r", BrowserKey{"Enter", "Enter", BA}, down(0x0D, 28, 13, WA), "<A-Enter>",
     ext(28)},
    {"Esc", "\x1b", BrowserKey{"Escape", "Escape", 0}, down(0x1B, 1, 27), "<Esc>", ord(27)},
    {"Alt+Esc", "\x1b\x1b", BrowserKey{"Escape", "Escape", BA}, down(0x1B, 1, 27, WA), "<A-Esc>",
     ext(1)},
    {"Tab", "\t", BrowserKey{"Tab", "Tab", 0}, down(0x09, 15, 9), "<Tab>", ord(9)},
    {"Shift+Tab", "\x1b[Z", BrowserKey{"Tab", "Tab", BS}, down(0x09, 15, 9, WS), "<S-Tab>",
     ext(15)},
    {"Ctrl+Tab", "\x1b[9;5u", BrowserKey{"Tab", "Tab", BC}, down(0x09, 15, 0, WC), "<C-Tab>",
     ext(148)},
    {"Ctrl+Shift+Tab", "\x1b[9;6u", BrowserKey{"Tab", "Tab", BC | BS}, down(0x09, 15, 0, WC | WS),
     "<C-S-Tab>", ext(148)},
    {"Alt+Shift+Tab", "\x1b[9;4u", BrowserKey{"Tab", "Tab", BA | BS}, down(0x09, 15, 9, WA | WS),
     "<A-S-Tab>", ext(165)},
    {"Backspace", "\x7f", BrowserKey{"Backspace", "Backspace", 0}, down(0x08, 14, 8), "<BS>",
     ord(8)},
    {"Ctrl+Backspace", "\x1b[127;5u", BrowserKey{"Backspace", "Backspace", BC},
     down(0x08, 14, 127, WC), "<C-BS>", ord(127)},
    {"Alt+Backspace", "\x1b\x7f", BrowserKey{"Backspace", "Backspace", BA}, down(0x08, 14, 8, WA),
     "<A-BS>", ext(14)},
    {"Alt+Space", "\x1b ", BrowserKey{" ", "Space", BA}, down(0x20, 57, u' ', WA), "<A-Space>",
     ord(' ')},
    {"Up", "\x1b[A", BrowserKey{"ArrowUp", "ArrowUp", 0}, down(0x26, 72, 0, WE), "<Up>", ext(72)},
    {"Ctrl+Up", "\x1b[1;5A", BrowserKey{"ArrowUp", "ArrowUp", BC}, down(0x26, 72, 0, WE | WC),
     "<C-Up>", ext(141)},
    {"Ctrl+Alt+Up", "\x1b[1;7A", BrowserKey{"ArrowUp", "ArrowUp", BC | BA},
     down(0x26, 72, 0, WE | WC | WA), "<C-A-Up>", ext(152)},
    {"Ctrl+Del", "\x1b[3;5~", BrowserKey{"Delete", "Delete", BC}, down(0x2E, 83, 0, WE | WC),
     "<C-Del>", ext(147)},
    {"F1", "\x1bOP", BrowserKey{"F1", "F1", 0}, down(0x70, 59, 0), "<F1>", ext(59)},
    {"Shift+F5", "\x1b[15;2~", BrowserKey{"F5", "F5", BS}, down(0x74, 63, 0, WS), "<S-F5>",
     ext(88)},
    {"Ctrl+Alt+F2", "\x1b[1;7Q", BrowserKey{"F2", "F2", BC | BA}, down(0x71, 60, 0, WC | WA),
     "<C-A-F2>", ext(105)},
    {"Alt+F12", "\x1b[24;3~", BrowserKey{"F12", "F12", BA}, down(0x7B, 88, 0, WA), "<A-F12>",
     ext(140)},
    {"keypad /", "\x1b[57410;;47u", BrowserKey{"/", "NumpadDivide", 0}, down(0x6F, 53, u'/', WE),
     "<KP/>", ord('/')},
    {"Ctrl+keypad /", "\x1b[57410;5u", BrowserKey{"/", "NumpadDivide", BC},
     down(0x6F, 53, 0, WE | WC), "<C-KP/>", ext(149)},
    {"Alt+keypad /", "\x1b[57410;3u", BrowserKey{"/", "NumpadDivide", BA},
     down(0x6F, 53, u'/', WE | WA), "<A-KP/>", ext(164)},
    {"Ctrl+keypad *", "\x1b[57411;5u", BrowserKey{"*", "NumpadMultiply", BC}, down(0x6A, 55, 0, WC),
     "<C-KP*>", ext(150)},
    {"Ctrl+keypad -", "\x1bO5m", BrowserKey{"-", "NumpadSubtract", BC}, down(0x6D, 74, 0, WC),
     "<C-KP->", ext(142)},
    {"Alt+keypad +", "\x1b[57413;3u", BrowserKey{"+", "NumpadAdd", BA}, down(0x6B, 78, u'+', WA),
     "<A-KP+>", ext(78)},
    {"Alt+keypad Enter", "\x1b[57414;3u", BrowserKey{"Enter", "NumpadEnter", BA},
     down(0x0D, 28, 13, WE | WA), "<A-KPEnter>", ext(166)},
    {"Ctrl+Pause", "\x1b[57362;5u", BrowserKey{"Pause", "Pause", BC}, down(0x03, 70, 0, WC),
     "<C-Pause>", brk},
    {"Shift alone", "\x1b[57441;2u\x1b[57441;1:3u", BrowserKey{"Shift", "ShiftLeft", BS},
     down(0x10, 42, 0, WS), "<Shift>", nothing},
    {"e acute", "\xc3\xa9", BrowserKey{"\xc3\xa9", "", 0}, down(0, 0, u'\u00E9'), "\xc3\xa9",
     ord(130)},
    {"a character code page 437 lacks", "\xe2\x82\xac", BrowserKey{"\xe2\x82\xac", "", 0},
     down(0, 0, u'\u20AC'), nullptr, refused},
};

// An ESC byte may be the key or the start of a longer sequence, so the decoder cannot settle a
// lone one at once. Feeding at time 0 and then expiring at escape_timeout brings out what is still
// held; without the second step the Esc row would lose its key.
std::vector<Keystroke> from_terminal(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<Keystroke> keys = decoder.feed(bytes, 0);
  for (const Keystroke& k : decoder.expire(InputDecoder::escape_timeout)) keys.push_back(k);
  return keys;
}

// Turns the optional result into a list of one or none, so that it compares like the lists of the
// other devices.
std::vector<Keystroke> from_browser(const BrowserKey& event) {
  if (auto k = browser_keystroke(event)) return {*k};
  return {};
}

// A ScriptError from the parser passes through to the caller, so a script in the table that does
// not parse ends the test at that row instead of failing one comparison.
std::vector<Keystroke> from_script(const char* script) {
  std::vector<Keystroke> keys;
  for (const ScriptStep& step : parse_key_script(script)) keys.push_back({step.press, false});
  return keys;
}

TEST(KeysAcrossDevices, EveryDeviceHandsTheConsoleTheSameKey) {
  for (const Event& e : events) {
    // The expected key is wrapped in a list of one because describe is given lists on the other
    // side too.
    const std::string want = describe(std::vector<Keystroke>{e.want});
    EXPECT_EQ(describe(from_terminal(e.terminal)), want) << e.name << " on the terminal";
    if (e.browser) {
      EXPECT_EQ(describe(from_browser(*e.browser)), want) << e.name << " in the browser";
    }
    if (e.windows) {
      // Pressed and let go, as a keyboard does: a modifier alone counts at
      // its release.
      ConsoleInput input;
      // Press and release must go to the same ConsoleInput: a modifier pressed alone can be told
      // only by remembering the press. For the other keys the release must add nothing, or the
      // list would grow longer than the expected one.
      std::vector<Keystroke> got = input.translate(*e.windows);
      ConsoleKeyRecord release = *e.windows;
      release.key_down = false;
      for (const Keystroke& k : input.translate(release)) got.push_back(k);
      EXPECT_EQ(describe(got), want) << e.name << " on Windows";
    }
    if (e.script) {
      EXPECT_EQ(describe(from_script(e.script)), want) << e.name << " in a key script";
    }
  }
}

// Bytes that are no UTF-8 character, or not its only form, type nothing on
// any device: an overlong '/' must not pass a check for '/' made on the bytes.
TEST(KeysAcrossDevices, NoDeviceTypesMalformedUtf8) {
  // The first three all carry the bits of '/', 0x2F, in two, three and four bytes: C0 AF gives 0 *
  // 64 + 0x2F. Then come the surrogate U+D800, U+110000, which is one past the last character, and
  // a lead byte with nothing after it.
  for (const char* bytes : {"\xc0\xaf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf", "\xed\xa0\x80",
                            "\xf4\x90\x80\x80", "\xc3"}) {
    // The number of refusals is left open, and none at all passes too; what fails is a keystroke
    // described as anything else.
    for (const Keystroke& k : from_terminal(bytes))
      EXPECT_EQ(describe(k), "refused") << escaped(bytes) << " on the terminal";
    // The key code is empty, so the browser's translation has only the malformed bytes to go by.
    const std::vector<Keystroke> browser = from_browser(BrowserKey{bytes, "", 0});
    EXPECT_TRUE(browser.empty() || !browser[0].press.entry) << escaped(bytes) << " in the browser";
    // A script is refused as a whole by an exception, where the devices above drop or refuse a
    // single key.
    EXPECT_THROW(parse_key_script(bytes), ScriptError) << escaped(bytes) << " in a key script";
  }
}

}  // namespace
}  // namespace vx
