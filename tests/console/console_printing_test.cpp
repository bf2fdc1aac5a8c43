// SPDX-License-Identifier: MIT
// The printing rules of the text screen: where text lands, the deferred wrap,
// the fit test, control codes, scrolling and colours.
#include <gtest/gtest.h>

#include "console/fault.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

using Printing = ConsoleFixture;

// Column 81 in the cursor fields means that column 80 has just been filled and the wrap is still
// pending.
struct FitCase {
  int column;
  int length;
  LineEnd end;
  int first_row;  // where the item's first character lands
  int first_column;
  int cursor_row;  // cursor after the print
  int cursor_column;
};

// The console fixture is already a gtest fixture, so the parameters come in through
// WithParamInterface; TestWithParam would bring a second Test base.
class FitTest : public ConsoleFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitTest, ItemLandsWhereTheRowHasRoom) {
  const FitCase& c = GetParam();
  console->set_cursor(5, c.column);
  console->print_text(Text(static_cast<std::size_t>(c.length), 'x'), c.end);
  EXPECT_EQ(cell(c.first_row, c.first_column).code, 'x');
  // An item that moved down as a whole must leave nothing at its old place. From column 1 there is
  // no skipped rest of a row to check.
  if (c.first_row == 6 && c.column > 1) {
    EXPECT_EQ(cell(5, c.column).code, ' ');
  }
  EXPECT_EQ(cursor(), std::make_pair(c.cursor_row, c.cursor_column));
}

// An item fits when column + length - 1 is at most 80: 71 + 10 - 1 = 80 stays on row 5. From
// column 40, 85 characters start on row 6, fill its 80 columns and put 5 on row 7, which leaves
// the cursor in column 6.
INSTANTIATE_TEST_SUITE_P(
    Items, FitTest,
    ::testing::Values(
        // 80 characters from column 1 with a new line fill one row, no empty row after.
        FitCase{1, 80, LineEnd::new_line, 5, 1, 6, 1},
        // The row is full: the cursor waits in column 81.
        FitCase{1, 80, LineEnd::stay, 5, 1, 5, 81}, FitCase{71, 10, LineEnd::stay, 5, 71, 5, 81},
        // One character too many for the rest of the row: it starts on the next.
        FitCase{75, 10, LineEnd::stay, 6, 1, 6, 11},
        // Longer than a row: starts at column 1 and wraps.
        FitCase{1, 85, LineEnd::stay, 5, 1, 6, 6}, FitCase{40, 85, LineEnd::stay, 6, 1, 7, 6}));

// The fit test looks at one print at a time, so text built from several prints can be split
// between them.
TEST_F(Printing, SeparatePrintsAreTestedOneByOne) {
  console->set_cursor(3, 1);
  console->print_text(Text(75, '1'), LineEnd::stay);
  console->print_text("abc", LineEnd::stay);   // fits: columns 76 to 78
  console->print_text("defg", LineEnd::stay);  // does not fit into the two left
  EXPECT_EQ(cell(3, 78).code, 'c');
  EXPECT_EQ(cell(3, 79).code, ' ');
  EXPECT_EQ(row(4), "defg");
  EXPECT_EQ(cursor(), std::make_pair(4, 5));
}

TEST_F(Printing, EmptyItemFitsAnywhere) {
  console->set_cursor(3, 80);
  console->print_text("x", LineEnd::stay);
  console->print_text("", LineEnd::stay);
  EXPECT_EQ(cursor(), std::make_pair(3, 81));
  // The pending wrap and the requested new line count as one: the cursor goes from column 81 of
  // row 3 to row 4, not to row 5.
  console->print_text("", LineEnd::new_line);
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

TEST_F(Printing, DeferredWrapHappensOnlyWhenTheNextCharacterComes) {
  console->set_cursor(2, 1);
  console->print_text(Text(80, 'a'), LineEnd::stay);
  EXPECT_EQ(cursor(), std::make_pair(2, 81));
  console->print_text("b", LineEnd::stay);  // at column 81 the fit test makes the new line
  EXPECT_EQ(cell(3, 1).code, 'b');
  // If the pending wrap were also carried out after the fit test's new line, the b would land
  // here.
  EXPECT_EQ(row(4), "");
}

TEST_F(Printing, NewLineOnRow24ScrollsTheWindowAndLeavesRow25) {
  console->set_colour(15, 1);
  console->clear_screen();
  for (int r = 1; r <= 24; ++r) {
    console->set_cursor(r, 1);
    console->print_text("row " + std::to_string(r), LineEnd::stay);
  }
  console->set_cursor(25, 1);
  console->print_text("bottom", LineEnd::stay);
  console->set_colour(14, 4);
  console->set_cursor(24, 10);
  console->print_text("", LineEnd::new_line);
  EXPECT_EQ(row(1), "row 2");
  EXPECT_EQ(row(23), "row 24");
  EXPECT_EQ(row(24), "");
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments.
  EXPECT_EQ(cell(24, 1), (Cell{32, 14, 4, false}));  // the new row takes the current colours
  EXPECT_EQ(row(25), "bottom");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
  // From row 25 a new line scrolls the window too and lands on row 24.
  console->set_cursor(25, 3);
  console->print_text("", LineEnd::new_line);
  // This is the second scroll: the text "row 24" is now on row 22, and the blank row made by the
  // first scroll has moved up to 23.
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(25), "bottom");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

// Two scrolls happen. Only 6 columns are left from column 75, so the 90 characters begin on a new
// row, and the wrap after 80 of them scrolls again. Row 22 is the row the print began on, still
// blank.
TEST_F(Printing, WrapOnRow24Scrolls) {
  console->set_cursor(24, 75);
  console->print_text(Text(90, 'z'), LineEnd::stay);
  EXPECT_EQ(row(22), "");
  EXPECT_EQ(row(23), std::string(80, 'z'));
  EXPECT_EQ(row(24), std::string(10, 'z'));
  EXPECT_EQ(cursor(), std::make_pair(24, 11));
}

struct ControlCase {
  const char* name;
  int row, column;  // cursor before
  char code;
  int cursor_row, cursor_column;  // cursor after
};

class ControlTest : public ConsoleFixture, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, MovesTheCursor) {
  const ControlCase& c = GetParam();
  // place_cursor is needed here because one case starts in column 81, which set_cursor refuses.
  console->place_cursor(c.row, c.column);
  console->print_text(Text(1, c.code), LineEnd::stay);
  EXPECT_EQ(cursor(), std::make_pair(c.cursor_row, c.cursor_column)) << c.name;
}

// Tab stops lie 8 columns apart (1, 9, 17). A tab in column 80 has only that column to fill and
// leaves the wrap pending; one in column 81 wraps first and then goes on to column 9. The cursor
// moves have no effect where they would leave rows 1 to 24 or start from row 25.
INSTANTIATE_TEST_SUITE_P(
    Codes, ControlTest,
    ::testing::Values(
        ControlCase{"bell", 3, 7, 7, 3, 7}, ControlCase{"tab from 1", 3, 1, 9, 3, 9},
        ControlCase{"tab from 8", 3, 8, 9, 3, 9}, ControlCase{"tab from a stop", 3, 9, 9, 3, 17},
        ControlCase{"tab from 80", 3, 80, 9, 3, 81},
        ControlCase{"tab from 81 wraps", 3, 81, 9, 4, 9}, ControlCase{"line feed", 3, 7, 10, 4, 1},
        ControlCase{"carriage return", 3, 7, 13, 4, 1}, ControlCase{"home", 9, 7, 11, 1, 1},
        ControlCase{"right", 3, 7, 28, 3, 8}, ControlCase{"right from 80", 3, 80, 28, 4, 1},
        ControlCase{"right from 80 on row 24", 24, 80, 28, 24, 80},
        ControlCase{"right from 80 on row 25", 25, 80, 28, 25, 80},
        ControlCase{"left", 3, 7, 29, 3, 6}, ControlCase{"left from 1", 3, 1, 29, 2, 80},
        ControlCase{"left from 1 on row 1", 1, 1, 29, 1, 1},
        ControlCase{"left from 1 on row 25", 25, 1, 29, 25, 1}, ControlCase{"up", 3, 7, 30, 2, 7},
        ControlCase{"up on row 1", 1, 7, 30, 1, 7}, ControlCase{"up on row 25", 25, 7, 30, 25, 7},
        ControlCase{"down", 3, 7, 31, 4, 7}, ControlCase{"down on row 24", 24, 7, 31, 24, 7},
        ControlCase{"down on row 25", 25, 7, 31, 25, 7}));

TEST_F(Printing, TabWritesBlanksAndBellRings) {
  console->set_cursor(2, 1);
  // The tab starts in column 3 and fills columns 3 to 8, six blanks, so the c lands in column 9.
  // The bell takes up no cell.
  console->print_text("ab\tc\a", LineEnd::stay);
  EXPECT_EQ(row(2), "ab      c");
  EXPECT_EQ(device->bells(), 1);
}

TEST_F(Printing, FormFeedClearsTheWindowButNotRow25) {
  console->set_cursor(25, 1);
  console->print_text("legend", LineEnd::stay);
  console->set_cursor(10, 1);
  console->print_text("text", LineEnd::stay);
  // Set after the text was printed, so the check on row 10 shows that the form feed clears in the
  // current colours, not in those of the old cells.
  console->set_colour(2, 3);
  console->print_text("\f", LineEnd::stay);
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(cell(10, 1), (Cell{32, 2, 3, false}));
  EXPECT_EQ(row(25), "legend");
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(Printing, GraphicCodesAreGlyphs) {
  console->set_cursor(2, 1);
  // The text is a list of characters because a zero inside a plain literal would end it early. The
  // cast is there because 251 does not fit a signed char, and braces reject narrowing.
  console->print_text(Text{'\x14', static_cast<char>(251), '\x08', '\0', '\x1b'}, LineEnd::stay);
  EXPECT_EQ(row(2), "¶√◘ ←");
  EXPECT_EQ(cursor(), std::make_pair(2, 6));  // code 8 is a glyph, not a backspace
  EXPECT_EQ(console->screen_char(2, 4), 32);  // code 0 reads as a blank
  EXPECT_EQ(cell(2, 4).code, 0);
}

TEST_F(Printing, ColoursOfClearAndPrint) {
  console->set_colour(15, 1);
  console->clear_screen();
  // ASSERT stops at the first wrong cell; EXPECT could report all 2000.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(cell(r, c), (Cell{32, 15, 1, false}));
  console->set_colour(0, 15);  // background 15 shows light grey
  console->print_text("box", LineEnd::stay);
  EXPECT_EQ(cell(1, 1), (Cell{'b', 0, 7, false}));
  console->set_colour(30);  // 16 and above blink; the background stays
  console->print_text("!", LineEnd::stay);
  // 30 is 16 + 14, so colour 14 with blinking; background 7 is left from the call with two
  // arguments.
  EXPECT_EQ(cell(1, 4), (Cell{'!', 14, 7, true}));
  EXPECT_EQ(cell(1, 5), (Cell{32, 15, 1, false}));  // cells already there keep their colours
}

TEST_F(Printing, FunctionKeyLegendShowsOnlyAfterTheNextClear) {
  console->clear_screen();
  // The switch is a toggle: the first call turns the legend on, the second off, and each shows on
  // row 25 at the next clear.
  console->switch_function_key_legend();
  EXPECT_EQ(row(25), "");
  console->clear_screen();
  EXPECT_EQ(row(25), "1       2       3       4       5       6       7       8       9       10");
  // With the legend on, row 25 cannot be reached.
  EXPECT_THROW(console->set_cursor(25, 1), Fault);
  console->switch_function_key_legend();
  console->clear_screen();
  EXPECT_EQ(row(25), "");
  // No expectation is needed: a Fault thrown here would fail the test.
  console->set_cursor(25, 1);
}

struct RangeCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing.
  void (*call)(Console&);
};

class RangeTest : public ConsoleFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, OutOfRangeIsAnIllegalFunctionCall) {
  try {
    GetParam().call(*console);
    // FAIL records the failure and returns instead of throwing, so the handler below cannot
    // swallow it.
    FAIL() << GetParam().name << " did not fail";
  } catch (const Fault& f) {
    EXPECT_EQ(f.kind, ErrorKind::illegal_function_call) << GetParam().name;
  }
}

// Each argument lies just outside its range: rows 1 to 25, columns 1 to 80, foreground 0 to 31,
// background 0 to 15.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RangeTest,
    ::testing::Values(RangeCase{"row 0", [](Console& c) { c.set_cursor(0, 1); }},
                      RangeCase{"row 26", [](Console& c) { c.set_cursor(26, 1); }},
                      RangeCase{"column 0", [](Console& c) { c.set_cursor(1, 0); }},
                      RangeCase{"column 81", [](Console& c) { c.set_cursor(1, 81); }},
                      RangeCase{"foreground 32", [](Console& c) { c.set_colour(32, 1); }},
                      RangeCase{"foreground -1", [](Console& c) { c.set_colour(-1); }},
                      RangeCase{"background 16", [](Console& c) { c.set_colour(1, 16); }},
                      RangeCase{"read row 26", [](Console& c) { c.screen_char(26, 1); }},
                      RangeCase{"read column 81", [](Console& c) { c.screen_char(1, 81); }}));

// The PC timer ticks about 18.2 times a second, and the product is rounded to the nearest tick: 2
// s give 36.4, so 36, while 3 s give 54.6, so 55.
TEST(WaitLimit, SecondsBecomeTimerTicks) {
  EXPECT_EQ(ticks_for_seconds(1), 18);
  EXPECT_EQ(ticks_for_seconds(2), 36);
  EXPECT_EQ(ticks_for_seconds(3), 55);  // three fifths round up
  EXPECT_EQ(ticks_for_seconds(5), 91);
  EXPECT_EQ(ticks_for_seconds(10), 182);
}

TEST(CodePlaces, AreStableAndNamed) {
  // Keep these two calls on neighbouring lines with nothing between them, as the check below
  // expects offsets exactly one apart.
  const CodePlace a = CodePlace::of(SourceSite::here());
  const CodePlace b = CodePlace::of(SourceSite::here());
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_EQ(b.offset, a.offset + 1);
  // Both halves are printed as four upper-case hexadecimal digits, padded with zeros.
  EXPECT_EQ((CodePlace{0x1A2B, 0x00C}.text()), "1A2B:000C");
}

}  // namespace
}  // namespace vx::testing
