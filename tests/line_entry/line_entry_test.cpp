// SPDX-License-Identifier: MIT
// The numeric prompt and the raw line entry on the screen: the question, the
// rows of the answers to a bad entry, where the next output starts.
#include <gtest/gtest.h>

#include <cstdint>

#include "line_entry/line_entry.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

using Prompt = ConsoleFixture;

// The script given to keys() holds the whole dialogue before the prompt runs, and the screen is
// read back afterwards. The prompt adds "? " to the question, and Enter leaves the cursor in
// column 1 of the row below the entry.
TEST_F(Prompt, AsksAndReturnsTheValue) {
  keys("12.5<Enter>");
  console->set_cursor(3, 1);
  EXPECT_EQ(prompt_number<double>(*console, "What is the value of R"), 12.5);
  EXPECT_EQ(row(3), "What is the value of R? 12.5");
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

// An empty entry counts as zero and not as a bad one. "c?" on row 3 proves it: the two prompts
// before it took one row each, with no answer between them. row() drops trailing blanks, so the
// blank behind the question mark is not in the expected text.
TEST_F(Prompt, EnterAloneGivesZeroForEveryKind) {
  keys("<Enter><Enter><Enter>");
  EXPECT_EQ(prompt_number<double>(*console, "a"), 0.0);
  EXPECT_EQ(prompt_number<float>(*console, "b"), 0.0f);
  EXPECT_EQ(prompt_number<std::int16_t>(*console, "c"), 0);
  EXPECT_EQ(row(1), "a?");
  EXPECT_EQ(row(3), "c?");
}

// The leading 12 of "12abc" is not accepted as a value; the whole entry is refused. A blank row
// and the message follow on rows 4 and 5, then the question is asked again on row 6.
TEST_F(Prompt, BadEntryIsAnsweredAndAskedAgain) {
  keys("12abc<Enter>7<Enter>");
  console->set_cursor(3, 1);
  EXPECT_EQ(prompt_number<double>(*console, "Value"), 7.0);
  EXPECT_EQ(row(3), "Value? 12abc");
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), "Redo from start");
  EXPECT_EQ(row(6), "Value? 7");
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
}

// An entry that the 16-bit integer prompt refuses with a reason of its own. The entry is spliced
// into a key script, so it must stay clear of the script's <...> names.
struct RefusalCase {
  const char* entry;
  const char* message;  // the row above "Redo from start"
};

class RefusalTest : public ConsoleFixture, public ::testing::WithParamInterface<RefusalCase> {};

// The reason takes the row below the blank one, which moves "Redo from start" to row 6 and the
// repeated question to row 7, one row lower than for an entry refused without a reason. The -3
// then ends the loop and shows that a negative entry is taken.
TEST_P(RefusalTest, ReasonStandsAboveRedo) {
  keys(std::string(GetParam().entry) + "<Enter>-3<Enter>");
  console->set_cursor(3, 1);
  EXPECT_EQ(prompt_number<std::int16_t>(*console, "N"), -3);
  EXPECT_EQ(row(3), "N? " + std::string(GetParam().entry));
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), GetParam().message);
  EXPECT_EQ(row(6), "Redo from start");
  EXPECT_EQ(row(7), "N? -3");
}

// The range is checked after rounding: 32767.5 lies halfway and goes to the even 32768, one above
// the largest 16-bit value. 1E400 is too large even for a double and still gets the same message
// as 40000.
INSTANTIATE_TEST_SUITE_P(Integer, RefusalTest,
                         ::testing::Values(RefusalCase{"40000", "Overflow"},
                                           RefusalCase{"32767.5", "Overflow"},
                                           RefusalCase{"1E400", "Overflow"},
                                           RefusalCase{"12.5%", "Type mismatch"}));

// The same text suits one kind and not the other: 1E39 fits a double but exceeds the largest
// float, about 3.4E38. The double takes row 1, so the refused float entry is on row 2, its reason
// on row 4 and the second question on row 6.
TEST_F(Prompt, OverflowDependsOnTheKind) {
  keys("1E39<Enter>1E39<Enter>1<Enter>");
  EXPECT_EQ(prompt_number<double>(*console, "d"), 1e39);
  EXPECT_EQ(prompt_number<float>(*console, "s"), 1.0f);
  EXPECT_EQ(row(2), "s? 1E39");
  EXPECT_EQ(row(4), "Overflow");
  EXPECT_EQ(row(6), "s? 1");
}

// Text that the caller printed before the prompt is not part of the question. After the refusal
// row 8 therefore shows a bare "? 3", without the words from row 5.
TEST_F(Prompt, EmptyPromptRepeatsOnlyTheQuestionMark) {
  keys("x<Enter>3<Enter>");
  console->set_cursor(5, 1);
  console->print_text("What is the value of C =", LineEnd::stay);
  EXPECT_EQ(prompt_number<float>(*console, ""), 3.0f);
  EXPECT_EQ(row(5), "What is the value of C =? x");
  EXPECT_EQ(row(7), "Redo from start");
  EXPECT_EQ(row(8), "? 3");
}

// Columns 75 to 80 hold six characters, so "Resist" stays on row 5 and "ance? " goes on in column
// 1 of row 6. The question is split where the row ends, not moved down as a whole.
TEST_F(Prompt, PromptStartsAtTheCursorWithoutAFitTest) {
  keys("1<Enter>");
  console->set_cursor(5, 75);
  prompt_number<double>(*console, "Resistance");
  EXPECT_EQ(row(5), std::string(74, ' ') + "Resist");
  EXPECT_EQ(row(6), "ance? 1");
}

// 78 dots and "? " make exactly 80 characters. The blank fills column 80, so the typed 5 lands in
// column 1 of row 6.
TEST_F(Prompt, TypingStartsOnTheNextRowBehindAPromptEndingInColumn80) {
  keys("5<Enter>");
  console->set_cursor(5, 1);
  prompt_number<double>(*console, Text(78, '.'));
  EXPECT_EQ(row(5), Text(78, '.') + "?");
  EXPECT_EQ(row(6), "5");
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
}

// 73 dots, "? " and five digits fill all 80 columns. The cursor has then already moved to row 6
// when Enter moves it on to row 7, which is where the next output appears.
TEST_F(Prompt, EntryEndingInColumn80LeavesAnEmptyRowBelowIt) {
  keys("12345<Enter>");
  console->set_cursor(5, 1);
  prompt_number<double>(*console, Text(73, '.'));
  console->print_text("next", LineEnd::new_line);
  EXPECT_EQ(row(5), Text(73, '.') + "? 12345");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "next");
}

// "Value? " takes 7 columns, which leaves 73 of the 90 nines on row 3 and puts the other 17 and
// the x on row 4. The blank row and the message are counted from row 4, where the entry ends, not
// from row 3, where it began.
TEST_F(Prompt, AnswerToAWrappedEntryFollowsItsLastRow) {
  keys(Text(90, '9') + "x<Enter>0<Enter>");
  console->set_cursor(3, 1);
  prompt_number<double>(*console, "Value");
  EXPECT_EQ(row(3), "Value? " + Text(73, '9'));
  EXPECT_EQ(row(4), Text(17, '9') + "x");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), "Redo from start");
  EXPECT_EQ(row(7), "Value? 0");
}

// Without scrolling the dialogue would use rows 24 to 27 and leave the cursor on row 28. Row 24 is
// the last row of the window, so everything moves up by four: the first question ends on row 20
// and the cursor on row 24.
TEST_F(Prompt, MessagesScrollTheWindowAtTheBottom) {
  keys("y<Enter>8<Enter>");
  console->set_cursor(24, 1);
  EXPECT_EQ(prompt_number<double>(*console, "v"), 8.0);
  EXPECT_EQ(row(20), "v? y");
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(row(22), "Redo from start");
  EXPECT_EQ(row(23), "v? 8");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

// Blanks at both ends belong to the returned text. The trailing one is missing from the expected
// row because row() drops it, not because read_line does.
TEST_F(Prompt, ReadLineReturnsTheTextAsTyped) {
  keys("  -3 dB <Enter>");
  console->set_cursor(5, 1);
  console->print_text("Decibels:", LineEnd::stay);
  EXPECT_EQ(read_line(*console, ""), "  -3 dB ");
  EXPECT_EQ(row(5), "Decibels:  -3 dB");
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
}

// No "? " is added to the prompt and nothing is refused: the text that the numeric prompt turns
// down comes back unchanged.
TEST_F(Prompt, ReadLineTakesAnyText) {
  keys("12abc<Enter>");
  EXPECT_EQ(read_line(*console, "x"), "12abc");
  EXPECT_EQ(row(1), "x12abc");
}

}  // namespace
}  // namespace vx::testing
