// SPDX-License-Identifier: MIT
// Option Q on the whole program: the decibel screen's cycle, its range check
// and the ratio lines of the conversion, for the power and the voltage kind.
#include <gtest/gtest.h>

#include <string>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

constexpr const char* kind_question =
    "What do you want to calculate: [P]ower dB's   [V]oltage dB's   [ESC]=Menu ?";
constexpr const char* range_message = "Maximum values are from -99 to 99 dB.";

std::string shown(const ReplayRun& r, int row) {
  return shown_row(r, row);
}

const Cell& cell_of(const ReplayRun& r, int row, int column) {
  return r.device->display().at(row, column);
}

// The screen waits at the power/voltage question of a fresh cycle.
void expect_at_question(const ReplayRun& r, const std::string& label) {
  EXPECT_FALSE(r.end) << label;
  EXPECT_EQ(shown(r, 1), " The most important dB table (rounded)") << label;
  EXPECT_EQ(shown(r, 14), kind_question) << label;
  for (int row = 15; row <= 24; ++row) EXPECT_EQ(shown(r, row), "") << label << " row " << row;
  EXPECT_EQ(r.device->cursor().row, 14) << label;
  EXPECT_EQ(r.device->cursor().column, 76) << label;
}

struct ConversionCase {
  const char* keys;  // after the q that selects the option
  const char* line;  // row 19, trailing blanks removed
};

class DecibelConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// The ratio line under its heading, the program then waiting for a key.
TEST_P(DecibelConversionTest, ShowsTheRatioLine) {
  const ConversionCase& c = GetParam();
  ReplayRun r = replay(std::string("q") + c.keys);
  const bool power = c.keys[0] == 'p' || c.keys[0] == 'P';
  EXPECT_FALSE(r.end);
  EXPECT_EQ(shown(r, 16), "");
  EXPECT_EQ(shown(r, 17), power ? "POWER DB AMPLIFICATION" : "VOLT DB AMPLIFICATION");
  EXPECT_EQ(shown(r, 18), std::string(power ? 22 : 21, '-'));
  EXPECT_EQ(shown(r, 19), c.line);
  EXPECT_EQ(shown(r, 20), "");
  EXPECT_EQ(r.device->cursor().row, 20);
  EXPECT_EQ(r.device->cursor().column, 1);
  EXPECT_EQ(cell_of(r, 19, 2), (Cell{static_cast<std::uint8_t>(c.line[1]), 14, 1, false}));
  EXPECT_EQ(r.device->bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(WithinTheTable, DecibelConversionTest,
                         ::testing::Values(ConversionCase{"v6<Enter>", " 6  dB =  1.99  X"},
                                           ConversionCase{"p6<Enter>", " 6 dB =  3.98  X"},
                                           ConversionCase{"V6.5<Enter>", " 6.5  dB =  1.99  X"},
                                           ConversionCase{"P6.5<Enter>", " 6.5 dB =  3.98  X"},
                                           ConversionCase{"v6.99<Enter>", " 6.99  dB =  1.99  X"},
                                           ConversionCase{"p6.99<Enter>", " 6.99 dB =  3.98  X"},
                                           ConversionCase{"v0.5<Enter>", " .5  dB =  1  X"},
                                           ConversionCase{"p0.5<Enter>", " .5 dB =  1  X"},
                                           ConversionCase{"v1<Enter>", " 1  dB =  1.12  X"},
                                           ConversionCase{"p1<Enter>", " 1 dB =  1.25  X"},
                                           ConversionCase{"v20<Enter>", " 20  dB =  10  X"},
                                           ConversionCase{"p20<Enter>", " 20 dB =  100  X"}));

INSTANTIATE_TEST_SUITE_P(BeyondTheTable, DecibelConversionTest,
                         ::testing::Values(ConversionCase{"v20.5<Enter>", " 20.5  dB =  10  X"},
                                           ConversionCase{"p20.5<Enter>", " 20.5  dB =  100  X"},
                                           ConversionCase{"v21<Enter>", " 21  dB =  11.2  X"},
                                           ConversionCase{"p21<Enter>", " 21  dB =  125  X"},
                                           ConversionCase{"v25<Enter>", " 25  dB =  17.7  X"},
                                           ConversionCase{"p25<Enter>", " 25  dB =  316  X"},
                                           ConversionCase{"v35<Enter>", " 35  dB =  55.97231  X"},
                                           ConversionCase{"p35<Enter>", " 35  dB =  3160  X"},
                                           ConversionCase{"v45<Enter>", " 45  dB =  177  X"},
                                           ConversionCase{"p45<Enter>", " 45  dB =  31600  X"},
                                           ConversionCase{"v99<Enter>", " 99  dB =  88860  X"},
                                           ConversionCase{"p99<Enter>", " 99  dB =  7.94E+09  X"}));

// The digits come from the text as typed, not from the value.
INSTANTIATE_TEST_SUITE_P(DigitsOfTheText, DecibelConversionTest,
                         ::testing::Values(ConversionCase{"v+25<Enter>", " 25  dB =  1.25  X"},
                                           ConversionCase{"p+25<Enter>", " 25  dB =  1.58  X"},
                                           ConversionCase{"v025<Enter>", " 25  dB =  1.25  X"},
                                           ConversionCase{"p025<Enter>", " 25  dB =  1.58  X"},
                                           ConversionCase{"v2.5E1<Enter>", " 25  dB =  10  X"},
                                           ConversionCase{"p2.5E1<Enter>", " 25  dB =  100  X"},
                                           ConversionCase{"v   25<Enter>", " 25  dB =  17.7  X"},
                                           ConversionCase{"p   25<Enter>", " 25  dB =  316  X"},
                                           ConversionCase{"v25.7 x<Enter>",
                                                          " 25.7  dB =  17.7  X"}));

// A negative entry shows the reciprocal of its magnitude's ratio; the floor
// comes first, so -6.5 takes the 7 dB cell and -0.5 the 1 dB cell.
INSTANTIATE_TEST_SUITE_P(
    NegativeEntries, DecibelConversionTest,
    ::testing::Values(ConversionCase{"v-20<Enter>", "-20  dB =  .1  X"},
                      ConversionCase{"p-20<Enter>", "-20 dB =  .01  X"},
                      ConversionCase{"v-6<Enter>", "-6  dB =  .5025126  X"},
                      ConversionCase{"p-6<Enter>", "-6 dB =  .2512563  X"},
                      ConversionCase{"v-6.5<Enter>", "-6.5  dB =  .4484305  X"},
                      ConversionCase{"p-6.5<Enter>", "-6.5 dB =  .1996008  X"},
                      ConversionCase{"v-0.5<Enter>", "-.5  dB =  .8928571  X"},
                      ConversionCase{"p-0.5<Enter>", "-.5 dB =  .8  X"},
                      ConversionCase{"v-20.5<Enter>", "-20.5  dB =  .1  X"},
                      ConversionCase{"p-21<Enter>", "-21  dB =  .008  X"},
                      ConversionCase{"v-25<Enter>", "-25  dB =  5.649717E-02  X"},
                      ConversionCase{"p-25<Enter>", "-25  dB =  3.164557E-03  X"},
                      ConversionCase{"v  -35<Enter>", "-35  dB =  1.786598E-02  X"},
                      ConversionCase{"p  -35<Enter>", "-35  dB =  3.164557E-04  X"},
                      ConversionCase{"v-99<Enter>", "-99  dB =  1.125366E-05  X"},
                      ConversionCase{"p-99<Enter>", "-99  dB =  1.259446E-10  X"}));

struct RangeCase {
  const char* entry;
  bool accepted;
};

class DecibelRangeTest : public ::testing::TestWithParam<RangeCase> {};

// The check is made on the single: 99.000001 rounds to 99 and passes, while
// 99.000005 rounds to the next single above 99.
TEST_P(DecibelRangeTest, BoundsBelongToTheRange) {
  const RangeCase& c = GetParam();
  for (char kind : {'p', 'v'}) {
    ReplayRun r = replay(std::string("q") + kind + c.entry + "<Enter>");
    const std::string label = std::string(1, kind) + c.entry;
    EXPECT_FALSE(r.end) << label;
    EXPECT_EQ(shown(r, 15), std::string("What is the dB value? ") + c.entry) << label;
    EXPECT_EQ(shown(r, 16), "") << label;
    if (c.accepted) {
      EXPECT_NE(shown(r, 17).find("DB AMPLIFICATION"), std::string::npos) << label;
      EXPECT_EQ(r.device->bells(), 0) << label;
    } else {
      EXPECT_EQ(shown(r, 17), range_message) << label;
      EXPECT_EQ(shown(r, 18), "") << label;
      EXPECT_EQ(r.device->cursor().row, 18) << label;
      EXPECT_EQ(r.device->cursor().column, 1) << label;
      EXPECT_EQ(cell_of(r, 17, 1), (Cell{'M', 15, 1, false})) << label;
      EXPECT_EQ(r.device->bells(), 1) << label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, DecibelRangeTest,
                         ::testing::Values(RangeCase{"99", true}, RangeCase{"-99", true},
                                           RangeCase{"99.000001", true},
                                           RangeCase{"99.000005", false}, RangeCase{"99.5", false},
                                           RangeCase{"-100", false}, RangeCase{"1000", false},
                                           RangeCase{"-99.5", false}));

TEST(DecibelOption, RangeMessageWaitsTwoSecondsAtMost) {
  // 35 ticks in, the message still stands; at 36 ticks (2 seconds) the
  // screen is drawn again.
  ReplayRun waiting = replay("qv1000<Enter><tick:35>");
  EXPECT_EQ(shown(waiting, 17), range_message);
  ReplayRun timed_out = replay("qv1000<Enter><tick:36>");
  expect_at_question(timed_out, "timed out");
  EXPECT_EQ(timed_out.device->now(), 36);
  EXPECT_EQ(timed_out.device->bells(), 1);
}

TEST(DecibelOption, KeyDuringTheRangeWaitIsNotTheAnswer) {
  // The p ends the wait at once and is dropped by the next cycle's flush; the
  // question then waits for a key of its own.
  ReplayRun r = replay("qv1000<Enter>p");
  expect_at_question(r, "key during the wait");
  EXPECT_EQ(r.device->now(), 0);
  // The next key answers the question.
  ReplayRun next = replay("qv1000<Enter>pp25<Enter>");
  EXPECT_EQ(shown(next, 19), " 25  dB =  316  X");
}

TEST(DecibelOption, KeyAfterAConversionBringsBackTheScreen) {
  ReplayRun r = replay("qv25<Enter>v");
  expect_at_question(r, "after a conversion");
  // A key typed before the conversion's wait does not end it.
  ReplayRun ahead = replay("qv25<Enter><ahead>v</ahead>");
  EXPECT_EQ(shown(ahead, 19), " 25  dB =  17.7  X");
  // Typed ahead, then a press ends the wait: the flush takes only the older
  // key, so the press answers the question.
  ReplayRun two = replay("qv25<Enter><ahead>x</ahead>p6<Enter>");
  EXPECT_EQ(shown(two, 19), " 6 dB =  3.98  X");
}

TEST(DecibelOption, ZeroAndAnEmptyLineRedrawWithoutOutput) {
  const ReplayRun fresh = replay("q");
  for (const char* keys :
       {"p0<Enter>", "v<Enter>", "Vabc<Enter>", "p-0<Enter>", "v  <Enter>", "p.0001E-50<Enter>"}) {
    ReplayRun r = replay(std::string("q") + keys);
    expect_at_question(r, keys);
    EXPECT_EQ(r.device->display(), fresh.device->display()) << keys;
    EXPECT_EQ(r.device->bells(), 0) << keys;
  }
}

struct HeadingCase {
  const char* keys;
  int foreground;  // of the two heading lines
};

class DecibelHeadingTest : public ::testing::TestWithParam<HeadingCase> {};

// The heading lines take the colours left by what ran before; the box and
// the rows below it always have their own.
TEST_P(DecibelHeadingTest, TakesTheColoursInEffect) {
  const HeadingCase& c = GetParam();
  ReplayRun r = replay(c.keys);
  expect_at_question(r, c.keys);
  const auto fg = static_cast<std::uint8_t>(c.foreground);
  EXPECT_EQ(cell_of(r, 1, 2), (Cell{'T', fg, 1, false})) << c.keys;
  EXPECT_EQ(cell_of(r, 2, 38), (Cell{'-', fg, 1, false})) << c.keys;
  EXPECT_EQ(cell_of(r, 3, 1), (Cell{201, 0, 7, false})) << c.keys;
  EXPECT_EQ(cell_of(r, 12, 39), (Cell{188, 0, 7, false})) << c.keys;
  EXPECT_EQ(cell_of(r, 14, 1), (Cell{'W', 15, 1, false})) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Paths, DecibelHeadingTest,
                         ::testing::Values(HeadingCase{"q", 14}, HeadingCase{"qv25<Enter>x", 14},
                                           HeadingCase{"qP-6<Enter><Shift>", 14},
                                           HeadingCase{"qp0<Enter>", 14},
                                           HeadingCase{"qv1000<Enter><tick:36>", 15},
                                           HeadingCase{"qv-100<Enter>x", 15},
                                           HeadingCase{"qv1000<Enter>xv<Enter>", 14},
                                           HeadingCase{"qv1000<Enter>xv25<Enter>x", 14}));

TEST(DecibelOption, OtherAnswersReturnToTheMenu) {
  const ReplayRun launch = replay("");
  for (const char* key :
       {"<Esc>", "<Enter>", "<Space>", "5", "<Up>", "<F1>", "x", "q", "<Break>", "<C-c>"}) {
    ReplayRun r = replay(std::string("q") + key);
    EXPECT_FALSE(r.end) << key;
    EXPECT_EQ(r.device->display(), launch.device->display()) << key;
    EXPECT_EQ(r.device->bells(), 0) << key;
  }
  // Nothing is left for the menu's flush: the next key is a selection.
  ReplayRun again = replay("q<Esc>q");
  expect_at_question(again, "selected again");
}

TEST(DecibelOption, ConversionEditsTheEntryAndRaisesTheFlag) {
  ReplayRun r = replay("qv  -25<Enter>");
  const DecibelValues& v = r.values->decibel;
  EXPECT_EQ(v.db_entry, "25");
  EXPECT_EQ(v.db_value, -25.0f);
  EXPECT_EQ(v.db_negative, 1.0f);
  EXPECT_EQ(v.tens_digit, 2.0f);
  EXPECT_EQ(v.units_digit, 5.0f);
  EXPECT_EQ(v.decade_factor, 10.0f);
  // Only one minus sign goes; the flag is 0 again at the next question.
  ReplayRun next = replay("qv  -25<Enter>xp--5<Enter>");
  EXPECT_EQ(next.values->decibel.db_entry, "--5");
  EXPECT_EQ(next.values->decibel.db_negative, 0.0f);
  ReplayRun at_question = replay("qv  -25<Enter>x");
  EXPECT_EQ(at_question.values->decibel.db_negative, 0.0f);
}

struct FatalCase {
  const char* entry;
  const char* message;
};

class DecibelFatalEntryTest : public ::testing::TestWithParam<FatalCase> {};

// An entry the parser cannot take, or whose value no single can hold, ends
// the program with the report below the entry.
TEST_P(DecibelFatalEntryTest, EndsTheProgramWithTheReport) {
  const FatalCase& c = GetParam();
  ReplayRun r = replay(std::string("qp") + c.entry + "<Enter>x");
  ASSERT_TRUE(r.end) << c.entry;
  EXPECT_EQ(r.end->ending, Ending::error_report);
  EXPECT_EQ(r.end->status, 0);
  EXPECT_EQ(shown(r, 15), std::string("What is the dB value? ") + c.entry);
  EXPECT_EQ(shown(r, 16), "");
  const std::string report = std::string(c.message) + " in module VOLTAMX1 at address ";
  EXPECT_EQ(shown(r, 17).substr(0, report.size()), report);
  EXPECT_EQ(shown(r, 17).size(), report.size() + 9);
  EXPECT_EQ(shown(r, 19), "Hit any key to return to system");
}

INSTANTIATE_TEST_SUITE_P(Entries, DecibelFatalEntryTest,
                         ::testing::Values(FatalCase{"1E400", "Overflow"},
                                           FatalCase{"1.5%", "Type mismatch"},
                                           FatalCase{"1E39", "Overflow"},
                                           FatalCase{"-4E38", "Overflow"}));

}  // namespace
}  // namespace vx::testing
