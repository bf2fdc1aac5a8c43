// SPDX-License-Identifier: MIT
// The last frame the terminal program leaves behind, written for a terminal
// whose capabilities show as readable tags.
#include "terminal/final_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

// Each capability writes a tag with the numbers it was given, unchanged, so an expected string
// shows the exact order of calls and their zero-based positions. The tags hold no capital letters,
// so a test can search a frame for a capital put on the screen.
FrameTerminal tagged(ColourDepth depth) {
  FrameTerminal t;
  t.clear = "<clear>";
  t.move = [](int row, int column) {
    return std::string("<")
        .append(std::to_string(row))
        .append(",")
        .append(std::to_string(column))
        .append(">");
  };
  t.colours = [](int fg, int bg) {
    return std::string("<")
        .append(std::to_string(fg))
        .append("/")
        .append(std::to_string(bg))
        .append(">");
  };
  t.plain = "<plain>";
  t.blink = "<blink>";
  t.bold = "<bold>";
  t.depth = depth;
  // Each code is its own one-byte glyph, so text put into the cells reads the same in the frame.
  for (int c = 0; c < 256; ++c) t.glyphs[c] = std::string(1, static_cast<char>(c));
  t.glyphs[1] = "\u263a";  // a glyph of more than one byte
  return t;
}

// Rows and columns count from 1 here, while the frame's moves count from 0: text put at 1, 1
// appears after <0,0>. The text must fit in its row, as nothing wraps it.
void put(ScreenCells& cells, int row, int column, const std::string& text, int fg, int bg,
         bool blink = false) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Cell& cell = cells.at(row, column + static_cast<int>(i));
    cell.code = static_cast<std::uint8_t>(text[i]);
    cell.fg = static_cast<std::uint8_t>(fg);
    cell.bg = static_cast<std::uint8_t>(bg);
    cell.blink = blink;
  }
}

// Cells hold PC colour numbers, where blue is 1 and red is 4; the terminal's numbers swap those
// two bits. So 15 on 1 is expected as <15/4>, and 14, which is 8+4+2, as 8+1+2 = 11. The cursor's
// own row is written only up to the column before it: with the cursor at 1, 4, columns 1 to 3
// appear, and the last move is <0,3>.
TEST(FinalFrame, WritesTheRowsUpToTheCursorInTheirColoursAndEndsPlainAtTheCursor) {
  const std::string row_of_80(80, ' ');
  struct Case {
    const char* what;
    ColourDepth depth;
    // A plain function pointer is enough because the lambdas capture nothing; each one gets only
    // the screen it fills.
    void (*fill)(ScreenCells&);
    CursorView cursor;
    WindowSize size;
    std::string expected;
  };
  const Case cases[] = {
      {"one colour, up to the cursor",
       ColourDepth::sixteen,
       [](ScreenCells& s) { put(s, 1, 1, "AB ", 15, 1); },
       {1, 4},
       {25, 80},
       "<clear><0,0><plain><15/4>AB <plain><0,3>"},
      {"a change of colour starts from plain; yellow is the terminal's 11",
       ColourDepth::sixteen,
       [](ScreenCells& s) {
         put(s, 1, 1, "A", 15, 1);
         put(s, 1, 2, "B", 14, 1);
       },
       {1, 3},
       {25, 80},
       "<clear><0,0><plain><15/4>A<plain><11/4>B<plain><0,2>"},
      {"blinking",
       ColourDepth::sixteen,
       [](ScreenCells& s) { put(s, 1, 1, "Z", 4, 7, true); },
       {1, 2},
       {25, 80},
       "<clear><0,0><plain><blink><1/7>Z<plain><0,1>"},
      {"eight colours: a bright foreground is its dark twin in bold",
       ColourDepth::eight,
       [](ScreenCells& s) { put(s, 1, 1, "W", 15, 1); },
       {1, 2},
       {25, 80},
       "<clear><0,0><plain><bold><7/4>W<plain><0,1>"},
      {"monochrome: attributes only",
       ColourDepth::none,
       [](ScreenCells& s) { put(s, 1, 1, "M", 14, 1); },
       {1, 2},
       {25, 80},
       "<clear><0,0><plain>M<plain><0,1>"},
      {"a glyph's own bytes",
       ColourDepth::sixteen,
       [](ScreenCells& s) { put(s, 1, 1, "\x01", 7, 0); },
       {1, 2},
       {25, 80},
       "<clear><0,0><plain><7/0>\u263a<plain><0,1>"},
      {"a whole row above the cursor's, the cursor at column 1",
       ColourDepth::sixteen,
       [](ScreenCells&) {},
       {2, 1},
       {25, 80},
       "<clear><0,0><plain><7/0>" + row_of_80 + "<plain><1,0><1,0>"},
      {"a narrow window: the columns it has, the cursor kept inside",
       ColourDepth::sixteen,
       [](ScreenCells&) {},
       {1, 50},
       {10, 30},
       "<clear><0,0><plain><7/0>" + std::string(30, ' ') + "<plain><0,29>"},
  };
  for (const Case& c : cases) {
    // A new screen for each case keeps one case's text out of the next. Cells left unfilled are
    // expected as spaces in 7 on 0.
    ScreenCells cells;
    c.fill(cells);
    EXPECT_EQ(final_frame(cells, c.cursor, c.size, tagged(c.depth)), c.expected) << c.what;
  }
}

// With 24 rows for 25, the frame gives up the top row only if the bottom one is in use. Screen row
// 25 then lands on the terminal's row 23, counted from 0, and the cursor at 25, 2 becomes <23,1>.
TEST(FinalFrame, AWindowOneRowShortKeepsTheRowsBelowTheTopWhenRowTwentyFiveIsUsed) {
  ScreenCells cells;
  put(cells, 1, 1, "T", 7, 0);
  put(cells, 2, 1, "S", 7, 0);
  put(cells, 25, 1, "E", 7, 0);
  const std::string frame =
      final_frame(cells, CursorView{25, 2}, WindowSize{24, 80}, tagged(ColourDepth::sixteen));
  EXPECT_EQ(frame.find('T'), std::string::npos) << "row 1 has no room";
  // The clear tag takes positions 0 to 6, so the first move must start at 7.
  EXPECT_EQ(frame.rfind("<0,0>", 16), 7u) << "row 2 on the terminal's top row";
  EXPECT_EQ(frame.substr(frame.size() - 14), "E<plain><23,1>");
  // A default cell makes row 25 blank again, and the cursor below moves up to row 24, so neither
  // text nor cursor needs the last row.
  cells.at(25, 1) = Cell{};
  const std::string shell_row =
      final_frame(cells, CursorView{24, 1}, WindowSize{24, 80}, tagged(ColourDepth::sixteen));
  EXPECT_NE(shell_row.find('T'), std::string::npos) << "with row 25 unused, row 1 stays";
}

TEST(FinalFrame, ATerminalThatCannotPlaceTheCursorGetsOnlyTheClear) {
  FrameTerminal t = tagged(ColourDepth::sixteen);
  // The other capabilities stay set, so a frame of only the clear tag shows that the missing move
  // alone holds back text, colours and the closing plain.
  t.move = nullptr;
  EXPECT_EQ(final_frame(ScreenCells{}, CursorView{3, 5}, WindowSize{25, 80}, t), "<clear>");
}

}  // namespace
}  // namespace vx
