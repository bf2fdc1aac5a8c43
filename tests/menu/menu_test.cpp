// SPDX-License-Identifier: MIT
// The main menu: selection, the header, the one-key flush, the farewell and
// the restart after the coil calculator.
#include <gtest/gtest.h>

#include "menu/program.h"
#include "support/console_fixture.h"

namespace vx::testing {
namespace {

ReplayRun run(std::string_view script) {
  return replay(script);
}

std::string shown(const ReplayRun& r, int row) {
  return shown_row(r, row);
}

struct HeaderCase {
  char key;
  const char* title;  // the 27 characters read back from the menu line
};

class HeaderTest : public ConsoleFixture, public ::testing::WithParamInterface<HeaderCase> {};

// The title is read back from the menu line of the key, in either case; the
// header then names the option on row 1 of a cleared screen in yellow.
TEST_P(HeaderTest, NamesTheOptionOnRow1) {
  const HeaderCase& c = GetParam();
  const std::string title = c.title;
  ASSERT_EQ(title.size(), 27u);
  for (char key : {c.key, static_cast<char>(c.key - 'A' + 'a')}) {
    ReplayRun r = run(std::string(1, key));
    MenuValues menu = r.values->menu;
    ASSERT_EQ(menu.option_title.size(), 27u) << key;
    menu.choice_key = std::string(1, c.key);
    console->set_colour(14, 1);
    console->clear_screen();
    print_selection_header(*console, menu);
    EXPECT_EQ(row_text(console->cells(), 1), std::string("You selected option: ") + c.key +
                                                 "= Calculate" + title + std::string(20, ' '))
        << key;
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(cursor(), std::make_pair(3, 1));
    EXPECT_EQ(cell(1, 1), (Cell{'Y', 14, 1, false}));
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, HeaderTest,
                         ::testing::Values(HeaderCase{'A', " RESISTANT IN OHM          "},
                                           HeaderCase{'B', " CURRENT IN AMPERE         "},
                                           HeaderCase{'C', " VOLTAGE IN VOLTS          "},
                                           HeaderCase{'D', " POWER IN WATTS            "},
                                           HeaderCase{'E', " CURRENT FROM WATT         "},
                                           HeaderCase{'F', " VOLTAGE FROM WATT         "},
                                           HeaderCase{'G', " PARALLEL RESISTANTS       "},
                                           HeaderCase{'H', " SERIE RESISTANTS          "},
                                           HeaderCase{'I', " PARALLEL CAPACITORS       "},
                                           HeaderCase{'J', " SERIE CAPACITORS          "},
                                           HeaderCase{'K', " RESISTANCE OF A CAPACITOR "},
                                           HeaderCase{'L', " RESISTANCE OF A COIL      "},
                                           HeaderCase{'M', " HIGH PASS FILTER FREQ.    "},
                                           HeaderCase{'N', " LOW PASS FILTER FREQ.     "},
                                           HeaderCase{'O', " IMPEDANCE OF PARALLEL LC  "},
                                           HeaderCase{'P', " FREQUENCY OF PARALLEL LC  "},
                                           HeaderCase{'Q', " DB CALCULATIONS           "},
                                           HeaderCase{'R', " COILS                     "}));

TEST(Menu, TitleIsReadBackFromTheScreenAsTyped) {
  // The description keeps its case on the menu; only the header upper-cases it.
  ReplayRun r = run("k");
  EXPECT_EQ(r.values->menu.option_title, " resistance of a capacitor ");
}

TEST(Menu, KeysThatSelectNothingRedrawTheMenu) {
  const ReplayRun launch = run("");
  for (const char* script : {"<Up>",  "<F1>",       "<Enter>", "5",       " ",       "S", "t",
                             "U",     "v",          "W",       "Y",       "z",       "[", "<A-a>",
                             "<C-c>", "<code:200>", "<Tab>",   "<Break>", "<Shift>", "@"}) {
    ReplayRun r = run(script);
    EXPECT_FALSE(r.end) << script;
    EXPECT_TRUE(r.values->menu.option_title.empty()) << script;
    EXPECT_EQ(r.device->display(), launch.device->display()) << script;
  }
}

TEST(Menu, EscXAndLowerXEndTheProgram) {
  for (const char* script : {"<Esc>", "X", "x"}) {
    ReplayRun r = run(script);
    ASSERT_TRUE(r.end) << script;
    EXPECT_EQ(r.end->ending, Ending::normal);
    EXPECT_EQ(r.end->status, 0);
    EXPECT_EQ(shown(r, 1), "Thanks for using VoltAmperix 1.1...");
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(shown(r, row), "") << script;
    EXPECT_EQ(r.device->display().at(1, 1), (Cell{'T', 7, 0, false}));
    EXPECT_EQ(r.device->display().at(25, 80), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(r.device->cursor().row, 2);
    EXPECT_EQ(r.device->cursor().column, 1);
    EXPECT_TRUE(r.device->finished());
  }
}

TEST(Menu, FlushRemovesOnePendingKey) {
  // Typed before the menu is up: q goes to the flush, a is the selection.
  ReplayRun r = run("<ahead>qa</ahead>");
  EXPECT_EQ(r.values->menu.option_title.substr(0, 17), " resistant in Ohm");
  // One key typed ahead is flushed, and the menu waits for a new one.
  ReplayRun one = run("<ahead>a</ahead>");
  EXPECT_TRUE(one.values->menu.option_title.empty());
}

TEST(Menu, FlushAfterAKeyThatSelectsNothing) {
  // 5 redraws the menu, whose flush takes the typed-ahead x; c is selected.
  ReplayRun r = run("5<ahead>xc</ahead>");
  EXPECT_EQ(r.values->menu.option_title.substr(0, 17), " voltage in Volts");
}

TEST(Menu, RestartAfterTheCoilsLeavesEverythingAsAtLaunch) {
  const ReplayRun launch = run("");
  // Option B sets values of its own before the coils are chosen; 0 at the
  // coil calculator's sub-menu returns at once.
  ReplayRun r = run("b10<Enter>5<Enter>zr0");
  EXPECT_FALSE(r.end);
  EXPECT_EQ(*r.values, *launch.values);
  EXPECT_EQ(r.values->db_ratio_table(20, 0), 100.0);
  EXPECT_EQ(r.values->menu.normal_fg, 15);
  EXPECT_EQ(r.values->menu.normal_bg, 1);
  EXPECT_EQ(r.device->display(), launch.device->display());
  EXPECT_EQ(r.device->cursor(), launch.device->cursor());
}

TEST(Menu, Row6ShowsTheBLineOverTheHint) {
  ReplayRun r = run("");
  EXPECT_EQ(shown(r, 6), "     [ B ] current in Ampere         > I=U/Roption...");
  EXPECT_EQ(r.device->display().at(6, 45).code, 'o');
  EXPECT_EQ(r.device->display().at(6, 53).code, '.');
  for (int row = 5; row <= 20; ++row) EXPECT_EQ(r.device->display().at(row, 38).code, '>') << row;
}

}  // namespace
}  // namespace vx::testing
