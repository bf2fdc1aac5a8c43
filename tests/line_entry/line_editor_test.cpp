// SPDX-License-Identifier: MIT
// The line editor driven by key scripts: what each key does to the text, the
// edit position and insert mode, and what the screen shows after it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "line_entry/line_editor.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

class Editor : public ConsoleFixture {
 protected:
  // Keys for an entry behind the prompt "> " printed at row `r`, column `c`.
  Text edit(std::string_view script, int r = 5, int c = 1, TextView prompt = "> ",
            const std::function<void()>& setup = {}) {
    keys(script);
    if (setup) setup();
    console->set_colour(14, 1);
    console->place_cursor(r, c);
    console->print_here(prompt);
    editor = std::make_unique<LineEditor>(*console);
    return editor->edit();
  }
  // Like `edit`, for a script that ends while the editor waits for a key.
  void edit_until_waiting(std::string_view script, int r = 5, int c = 1, TextView prompt = "> ") {
    EXPECT_THROW(edit(script, r, c, prompt), ScriptUsedUp);
  }

  // The codes of a row of cells, trailing blanks removed.
  Text codes(int r) const {
    Text text;
    for (int c = 1; c <= screen_columns; ++c) text.push_back(static_cast<char>(cell(r, c).code));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // A row of the display, where the reports write past the cell model.
  std::string shown(int r) const {
    std::string text = row_text(device->display(), r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  std::unique_ptr<LineEditor> editor;
};

struct EditCase {
  const char* script;
  const char* text;
  std::size_t position;  // after Enter, where the cursor stands
};

std::ostream& operator<<(std::ostream& out, const EditCase& c) {
  return out << c.script;
}

class EditTest : public Editor, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, KeysShapeTheTextAndTheScreen) {
  const EditCase& c = GetParam();
  EXPECT_EQ(edit(c.script), c.text);
  EXPECT_EQ(editor->position(), c.position);
  EXPECT_FALSE(editor->insert_mode());
  // The screen shows the prompt and the text, and blanks wherever a longer
  // text stood before.
  Text shown = "> " + Text(c.text);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  EXPECT_EQ(codes(5), shown);
  EXPECT_EQ(cursor(), std::make_pair(5, 3 + static_cast<int>(c.position)));
  EXPECT_EQ(device->bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Typing, EditTest,
    ::testing::Values(
        EditCase{"<Enter>", "", 0}, EditCase{"12.5<Enter>", "12.5", 4},
        // Overwrite at the start of every entry; insert after Ins or Ctrl+R.
        EditCase{"abc<Home>X<Enter>", "Xbc", 1}, EditCase{"abc<Home><Ins>XY<Enter>", "XYabc", 2},
        EditCase{"abc<Home><C-r>X<Enter>", "Xabc", 1},
        EditCase{"abc<Home><Ins><Ins>X<Enter>", "Xbc", 1},
        // Moves switch insert mode off.
        EditCase{"abcd<Home><Ins>X<Right>Y<Enter>", "XaYcd", 3},
        EditCase{"abc<Home><Ins>X<C-j>Y<Enter>", "XYbc", 2},
        // Backspace, Del, Ctrl+End, Esc and Ctrl+U.
        EditCase{"abc<BS><Enter>", "ab", 2}, EditCase{"abc<C-h><Enter>", "ab", 2},
        EditCase{"abc<Left><BS><Enter>", "ac", 1}, EditCase{"abc<Home><BS><Enter>", "bc", 0},
        EditCase{"<BS><Enter>", "", 0}, EditCase{"abc<Left><Del><Enter>", "ab", 2},
        EditCase{"abc<Del><Enter>", "abc", 3}, EditCase{"abc<Home><Ins><BS>X<Enter>", "Xbc", 1},
        EditCase{"abcd<Left><Left><C-End><Enter>", "ab", 2},
        EditCase{"abcd<Left><Left><C-e><Enter>", "ab", 2}, EditCase{"abc<Esc>de<Enter>", "de", 2},
        EditCase{"abc<Left><C-u><Enter>", "", 0},
        // Right at the end types a blank.
        EditCase{"ab<Right><Right>c<Enter>", "ab  c", 5},
        EditCase{"ab<Home><Right><Enter>", "ab", 1},
        // The control-key twins of the arrows, Home and End.
        EditCase{"abc<C-]><C-]>X<Enter>", "aXc", 2}, EditCase{"abc<C-k>X<C-n>Y<Enter>", "XbcY", 4},
        EditCase{"ab<C-\\><C-\\>c<Enter>", "ab  c", 5}, EditCase{"<Left>a<Enter>", "a", 1},
        // Glyph keys: Ctrl with these letters is typed, shown as its glyph.
        EditCase{"<C-a><C-d><C-o><C-p><C-q><C-s><C-v><C-w><C-x><C-y><C-z><Enter>",
                 "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 11},
        EditCase{"<code:127><code:255>é<Enter>", "\x7f\xff\x82", 3},
        // Function keys are ignored.
        EditCase{"a<F1><F10><F11><F12>b<Enter>", "ab", 2}));

INSTANTIATE_TEST_SUITE_P(
    Tabs, EditTest,
    ::testing::Values(EditCase{"<Tab>x<Enter>", "        x", 9},
                      EditCase{"abc<Tab>x<Enter>", "abc     x", 9},
                      EditCase{"abcdefgh<C-i><Enter>", "abcdefgh        ", 16},
                      // Overwrite: blanks replace the characters up to the stop.
                      EditCase{"abcdefghij<Home><Tab><Enter>", "        ij", 8},
                      EditCase{"abcdefghij<Home><Right><Right><Tab><Enter>", "ab      ij", 8},
                      // Insert: blanks push the text on.
                      EditCase{"ab<Home><Ins><Tab><Enter>", "        ab", 8}));

INSTANTIATE_TEST_SUITE_P(
    Words, EditTest,
    ::testing::Values(EditCase{"one two  three<C-Left><Enter>", "one two  three", 9},
                      EditCase{"one two  three<C-Left><C-Left><Enter>", "one two  three", 4},
                      EditCase{"one two  three<C-b><C-b><C-b><C-b><Enter>", "one two  three", 0},
                      // From the middle of a word, back to its start.
                      EditCase{"one two<Left><C-Left><Enter>", "one two", 4},
                      EditCase{"one two  three<Home><C-Right><Enter>", "one two  three", 4},
                      EditCase{"one two  three<Home><C-f><C-f><Enter>", "one two  three", 9},
                      EditCase{"one two<Home><C-Right><C-Right><C-Right><Enter>", "one two", 7},
                      // Only letters and digits make words.
                      EditCase{"x1_y2.z3<C-Left><C-Left><Enter>", "x1_y2.z3", 3},
                      EditCase{"a==b<Home><C-Right><Enter>", "a==b", 3},
                      EditCase{"  ab<C-Left><C-Left><Enter>", "  ab", 0}));

TEST_F(Editor, CursorShowsOnlyWhileAKeyIsAwaited) {
  edit_until_waiting("ab");
  EXPECT_EQ(device->cursor(), (CursorView{5, 5, CursorShape::underline}));
  edit_until_waiting("ab<Left><Ins>");
  EXPECT_EQ(device->cursor(), (CursorView{5, 4, CursorShape::lower_half}));
  edit("ab<Enter>");
  console->present();
  EXPECT_EQ(device->cursor().shape, CursorShape::hidden);
}

TEST_F(Editor, TextTakesTheCurrentColours) {
  edit("a<Esc>b<Enter>");
  EXPECT_EQ(cell(5, 3), (Cell{'b', 14, 1, false}));
  // The cells it no longer covers are blanks in the same colours.
  console->set_colour(7, 0);
  console->place_cursor(5, 1);
  LineEditor second(*console);
  second.press(KeyEntry::ordinary('x'));
  second.press(KeyEntry::ordinary(27));
  EXPECT_EQ(cell(5, 1), (Cell{' ', 7, 0, false}));
  EXPECT_EQ(cell(5, 3), (Cell{'b', 14, 1, false}));  // beyond the shortened text: untouched
}

TEST_F(Editor, BeepingKeysChangeNothing) {
  edit(
      "ab<Up><Down><PgUp><PgDn><C-Home><C-PgUp><C-PgDn><S-Tab><A-x><A-1><C-g><C-l><C-^><C-_>"
      "<S-F1><C-F2><A-F12><C-2><Enter>");
  EXPECT_EQ(device->bells(), 18);
  EXPECT_EQ(editor->text(), "ab");
  EXPECT_EQ(row(5), "> ab");
  EXPECT_EQ(cursor(), std::make_pair(5, 5));
}

TEST_F(Editor, BeepingKeysKeepInsertMode) {
  edit("ab<Home><Ins><Up><F1><C-t>X<Enter>");
  EXPECT_EQ(editor->text(), "Xab");
}

TEST_F(Editor, CtrlTSwitchesTheLegendWithoutTouchingTheScreen) {
  edit("<C-t>1<Enter>");
  EXPECT_TRUE(console->function_key_legend());
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(row(5), "> 1");
  LineEditor second(*console);
  second.press(KeyEntry::ordinary(20));
  EXPECT_FALSE(console->function_key_legend());
}

TEST_F(Editor, The256thCharacterBeepsAndIsNotTaken) {
  const std::string full(255, 'x');
  edit(full + "y<Home><Ins>z<End><Right><Tab><Home><Tab><Enter>", 1, 1, "");
  // y, the inserted z, the blank of Right and the Tab at the end beep; the
  // Tab at the start replaces characters.
  EXPECT_EQ(device->bells(), 4);
  EXPECT_EQ(editor->text(), std::string(8, ' ') + std::string(247, 'x'));
  EXPECT_EQ(row(4), std::string(15, 'x'));
}

// A paste arrives as keys typed ahead. What the line cannot hold is dropped,
// and the keys of one burst share one bell; keys pressed one at a time, or
// after a pause of two ticks, ring their own.
struct BurstCase {
  const char* name;
  std::string script;
  int bells;
};

std::ostream& operator<<(std::ostream& out, const BurstCase& c) {
  return out << c.name;
}

class BurstTest : public Editor, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, KeysOfOneBurstShareOneBell) {
  edit(GetParam().script + "<Enter>", 1, 1, "");
  EXPECT_EQ(editor->text(), std::string(255, 'x'));
  EXPECT_EQ(device->bells(), GetParam().bells);
  EXPECT_EQ(row(4), std::string(15, 'x'));
}

const std::string full_line(255, 'x');
const std::string long_paste = "<ahead>" + std::string(1000, 'x') + "</ahead>";

INSTANTIATE_TEST_SUITE_P(
    Pastes, BurstTest,
    ::testing::Values(BurstCase{"one_paste", long_paste, 1},
                      // Refused keys of every sort inside the paste ring no more bells.
                      BurstCase{"refused_keys_inside",
                                "<ahead>" + full_line + "yy<Up><PgDn><C-g>z</ahead>", 1},
                      // The paste rings once even where the line was full before it.
                      BurstCase{"into_a_full_line", full_line + long_paste, 1},
                      BurstCase{"typed_then_pasted", full_line + "y<tick:2>" + long_paste, 2},
                      // A key pressed and a paste that came in with it are one burst.
                      BurstCase{"typed_with_a_paste", full_line + "y" + long_paste, 1},
                      BurstCase{"pasted_then_typed_after_a_pause", long_paste + "<tick:2>yz", 3},
                      BurstCase{"two_pastes_apart", long_paste + "<tick:2>" + long_paste, 2},
                      // Within a tick of the paste, a key still belongs to it.
                      BurstCase{"pasted_then_typed_at_once", long_paste + "y", 1},
                      BurstCase{"typed_one_at_a_time", full_line + "yyyy", 4}));

// What a long paste costs: the screen goes to the device when the bell rings
// and when the editor waits, never once for every key the line refuses.
class CountingDevice : public HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  void show(const ScreenCells& cells, const CursorView& cursor) override {
    ++shows;
    HeadlessDevice::show(cells, cursor);
  }
  int shows = 0;
};

TEST(LinePaste, ShowsTheScreenAFewTimesNotOncePerRefusedKey) {
  CountingDevice device(parse_key_script("<ahead>" + std::string(100000, 'x') + "</ahead>"));
  Console console(device);
  LineEditor editor(console);
  EXPECT_THROW(editor.edit(), ScriptUsedUp);
  EXPECT_EQ(editor.text(), std::string(255, 'x'));
  EXPECT_EQ(device.bells(), 1);
  EXPECT_LE(device.shows, 3);
}

TEST_F(Editor, TabStopsAtTheLimit) {
  edit(std::string(250, 'x') + "<Tab>a<Enter>", 1, 1, "");
  EXPECT_EQ(editor->text(), std::string(250, 'x') + std::string(5, ' '));
  EXPECT_EQ(device->bells(), 2);  // the sixth blank and the a
}

TEST_F(Editor, TextWrapsAtColumn80) {
  const Text prompt(68, '-');  // the prompt and "> " end in column 70
  edit("abcdefghijklmn<Enter>", 5, 1, prompt + "> ");
  EXPECT_EQ(row(5), prompt + "> abcdefghij");
  EXPECT_EQ(row(6), "klmn");
  EXPECT_EQ(cursor(), std::make_pair(6, 5));
}

TEST_F(Editor, InsertShiftsTheTextAcrossTheRowEnd) {
  edit("abcdefghij<Home><Ins>12<Enter>", 5, 69);
  EXPECT_EQ(row(5), std::string(68, ' ') + "> 12abcdefgh");
  EXPECT_EQ(row(6), "ij");
  EXPECT_EQ(cursor(), std::make_pair(5, 73));
  edit("abcdefghij<BS><BS><BS><Enter>", 5, 69);
  EXPECT_EQ(row(6), "");
}

TEST_F(Editor, PromptEndingInColumn80StartsTheTextOnTheNextRow) {
  edit_until_waiting("", 5, 79);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
  edit("7<Enter>", 5, 79);
  EXPECT_EQ(row(5), std::string(78, ' ') + ">");
  EXPECT_EQ(row(6), "7");
}

TEST_F(Editor, TextFillingTheRowPutsTheCursorOnTheNextRow) {
  edit("123<Enter>", 5, 76);
  EXPECT_EQ(cell(5, 80).code, '3');
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
  EXPECT_EQ(row(6), "");
}

TEST_F(Editor, EscClearsAWrappedTextFromTheScreen) {
  edit(std::string(100, 'q') + "<Esc><Enter>", 5, 31, "Value? ");
  EXPECT_EQ(row(5), std::string(30, ' ') + "Value?");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "");
  EXPECT_EQ(cursor(), std::make_pair(5, 38));
}

TEST_F(Editor, TextScrollsTheWindowFromRow24) {
  edit("0123456789<Enter>", 24, 71, "? ", [this] {
    console->set_cursor(25, 1);
    console->print_text("row 25", LineEnd::stay);
    console->set_cursor(23, 1);
    console->print_text("above", LineEnd::stay);
  });
  EXPECT_EQ(row(22), "above");
  EXPECT_EQ(row(23), std::string(70, ' ') + "? 01234567");
  EXPECT_EQ(row(24), "89");
  EXPECT_EQ(row(25), "row 25");
  EXPECT_EQ(cursor(), std::make_pair(24, 3));
  // Further edits follow the text to its new rows.
  LineEditor second(*console);
  for (char c : std::string(78, 'z'))
    second.press(KeyEntry::ordinary(static_cast<std::uint8_t>(c)));
  EXPECT_EQ(row(23), "89" + std::string(78, 'z'));
  EXPECT_EQ(cursor(), std::make_pair(24, 1));  // the window scrolled for the cursor
  second.press(KeyEntry::ordinary(27));
  EXPECT_EQ(row(23), "89");
  EXPECT_EQ(row(22), std::string(70, ' ') + "? 01234567");
  EXPECT_EQ(cursor(), std::make_pair(23, 3));
}

TEST_F(Editor, KeysTypedAheadAreTakenInOrder) {
  edit("<ahead>ab<Left>c<Enter></ahead>");
  EXPECT_EQ(editor->text(), "ac");
}

struct BreakCase {
  const char* script;
  const char* row;  // the row of the entry after the report
};

std::ostream& operator<<(std::ostream& out, const BreakCase& c) {
  return out << c.script;
}

class BreakTest : public Editor, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, EndsTheProgramWithTheReportAtTheEditPosition) {
  // The x typed ahead is discarded; the key pressed afterwards ends the wait.
  const std::string script = std::string(GetParam().script) + "<ahead>x</ahead>k";
  try {
    edit(script, 5, 1, "Value? ");
    FAIL() << "the entry ended";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.ending, Ending::break_report);
  }
  EXPECT_EQ(shown(5), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakTest,
                         ::testing::Values(BreakCase{"12<C-c>", "Value? 12*Break*"},
                                           BreakCase{"12<Break>", "Value? 12*Break*"},
                                           BreakCase{"123456789<Home><Right><C-c>",
                                                     "Value? 1*Break*9"},
                                           BreakCase{"<ahead><Break></ahead>", "Value? *Break*"}));

TEST_F(Editor, BreakReportAsksForAKeyOnTheNextRow) {
  EXPECT_THROW(edit("12<C-c>k", 5, 1, "Value? "), ProgramEnded);
  EXPECT_EQ(shown(6), "Hit any key to return to system");
  EXPECT_TRUE(device->finished());
}

}  // namespace
}  // namespace vx::testing
