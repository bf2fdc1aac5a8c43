// SPDX-License-Identifier: MIT
// Options M and N: the RC filter diagrams and the corner frequency, printed
// as ten times the stored value.
#include <gtest/gtest.h>

#include <ostream>

#include "support/console_fixture.h"

namespace vx::testing {
namespace {

struct FilterCase {
  const char* entries;  // the capacitance and the resistance, as typed
  const char* shown;    // the figure, as printed
};

// Failures name the keys of the case.
void PrintTo(const FilterCase& c, std::ostream* out) {
  *out << c.entries;
}

class CornerFrequency : public ::testing::TestWithParam<FilterCase> {};

// Both options print the same figure for the same entries; only the word and
// the diagram above the prompts differ.
TEST_P(CornerFrequency, IsTheSameForHighAndLowPass) {
  const FilterCase& c = GetParam();
  const ReplayRun high = replay(std::string("m") + c.entries);
  const ReplayRun low = replay(std::string("n") + c.entries);
  EXPECT_EQ(shown_row(high, 12),
            std::string("All frequencies above ") + c.shown + "  Hz are passed.");
  EXPECT_EQ(shown_row(low, 13),
            std::string("All frequencies below ") + c.shown + "  Hz are passed.");
  // The result line ends with a new line before the wait.
  EXPECT_EQ(high.device->cursor().row, 13);
  EXPECT_EQ(high.device->cursor().column, 1);
  EXPECT_EQ(low.device->cursor().row, 14);
  EXPECT_FALSE(high.end.has_value());
  EXPECT_FALSE(low.end.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CornerFrequency,
    ::testing::Values(FilterCase{"1000<Enter>1000<Enter>", " 15923.56634699089"},
                      FilterCase{"1<Enter>1<Enter>", " 15923566346.99089"},
                      FilterCase{"32767<Enter>32767<Enter>", " 14.83088199872773"},
                      // 90 000, far beyond 16 bits, is not wrapped.
                      FilterCase{"300<Enter>300<Enter>", " 176928.5149665655"},
                      // The entries are whole numbers: .6 is taken as 1.
                      FilterCase{".6<Enter>1<Enter>", " 15923566346.99089"},
                      FilterCase{"2<Enter>1<Enter>", " 7961783173.495447"}));

TEST(CornerFrequency, PromptsFollowTheDiagram) {
  const ReplayRun high = replay("m1000<Enter>1000<Enter>");
  EXPECT_EQ(shown_row(high, 10), "Type the value of the capacitor in pico Farad:? 1000");
  EXPECT_EQ(shown_row(high, 11), "Type the value of the resistor in Ohm:? 1000");
  const ReplayRun low = replay("n1000<Enter>1000<Enter>");
  EXPECT_EQ(shown_row(low, 11), "Type the value of the capacitor in pico Farad:? 1000");
  EXPECT_EQ(shown_row(low, 12), "Type the value of the resistor in Ohm:? 1000");
}

struct GlyphCell {
  char option;
  int row;
  int column;
  int code;  // code page 437
};

// The diagrams are drawn with these codes; the glyphs alone could hide a
// neighbouring box-drawing code.
TEST(FilterDiagram, UsesTheBoxDrawingCodes) {
  const GlyphCell cells[] = {
      {'m', 4, 3, 196},  {'m', 4, 6, 180},  {'m', 4, 7, 195},  {'m', 4, 12, 194},
      {'m', 5, 12, 179}, {'m', 6, 12, 219}, {'m', 8, 12, 193}, {'m', 8, 17, '>'},
      {'n', 4, 6, 219},  {'n', 4, 11, 219}, {'n', 4, 15, 194}, {'n', 5, 15, 179},
      {'n', 6, 14, 196}, {'n', 6, 15, 193}, {'n', 7, 15, 194}, {'n', 9, 15, 193},
  };
  const ReplayRun high = replay("m");
  const ReplayRun low = replay("n");
  for (const GlyphCell& c : cells) {
    const ReplayRun& run = c.option == 'm' ? high : low;
    EXPECT_EQ(run.device->display().at(c.row, c.column).code, c.code)
        << c.option << " row " << c.row << " column " << c.column;
  }
}

}  // namespace
}  // namespace vx::testing
