// SPDX-License-Identifier: MIT
#include "headless/screen_svg.h"

#include <cstdio>

#include "console/cp437.h"
#include "console/palette.h"

namespace vx {

namespace {

// Builds one SVG string from a screen of cells: each row adds its background rectangles and then
// its text, and the cursor follows after the last row. That order matters, because SVG paints
// later elements over earlier ones. Rows and columns count from 1, so a cell's corner is its row
// or column less one, times the cell size; 80 columns by 25 rows give a picture of 800 by 475.
constexpr int cell_width = 10;
constexpr int cell_height = 19;

std::string hex_colour(int number) {
  char text[8];
  // The mask keeps the palette index within 0 to 15. "#", six digits and the closing null fill the
  // eight characters exactly.
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(pc_palette[number & 15]));
  return text;
}

std::string escaped(char32_t ch) {
  // These three would be read as markup. Quotes can stay as they are, since the result goes only
  // between tags and not into an attribute.
  switch (ch) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
  }
  return utf8_of(ch);
}

std::string number(int n) {
  return std::to_string(n);
}

}  // namespace

std::string screen_svg(const ScreenCells& cells, const CursorView& cursor) {
  const int width = screen_columns * cell_width, height = screen_rows * cell_height;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) +
                    "\" height=\"" + number(height) + "\" xml:space=\"preserve\" viewBox=\"0 0 " +
                    number(width) + " " + number(height) + "\">\n";
  out +=
      "<style>text{font-family:'DejaVu Sans Mono',monospace;font-size:16px;"
      "white-space:pre}.blink{animation:b 1s steps(1) infinite}"
      "@keyframes b{50%{opacity:0}}</style>\n";
  for (int r = 1; r <= screen_rows; ++r) {
    const int y = (r - 1) * cell_height;
    // Backgrounds in runs of one colour.
    for (int c = 1; c <= screen_columns;) {
      // The end is one past the run: a row of one colour has c = 1 and end = 81, so one rectangle
      // 800 wide.
      int end = c;
      while (end <= screen_columns && cells.at(r, end).bg == cells.at(r, c).bg) ++end;
      out += "<rect x=\"" + number((c - 1) * cell_width) + "\" y=\"" + number(y) + "\" width=\"" +
             number((end - c) * cell_width) + "\" height=\"" + number(cell_height) + "\" fill=\"" +
             hex_colour(cells.at(r, c).bg) + "\"/>\n";
      c = end;
    }
    // Glyphs in runs of one foreground, each stretched to its cells.
    for (int c = 1; c <= screen_columns;) {
      const Cell& first = cells.at(r, c);
      int end = c;
      // Blinking splits a run too, because the class is set on the whole text element.
      while (end <= screen_columns && cells.at(r, end).fg == first.fg &&
             cells.at(r, end).blink == first.blink)
        ++end;
      // Blanks show only their background: a run is drawn up to its last glyph.
      int last = end;
      while (last > c && cp437_glyphs[cells.at(r, last - 1).code] == U' ') --last;
      if (last > c) {
        // Every glyph gets its own cell's x, so the picture keeps the grid
        // whatever the font's advance.
        std::string xs, glyphs;
        // One x for each character, an escaped one counting as one: c = 3 and last = 5 give "20
        // 30".
        for (int i = c; i < last; ++i) {
          if (i != c) xs += ' ';
          xs += number((i - 1) * cell_width);
          glyphs += escaped(cp437_glyphs[cells.at(r, i).code]);
        }
        out += "<text x=\"" + xs + "\" y=\"" + number(y + cell_height - 5) + "\" fill=\"" +
               hex_colour(first.fg) + "\"" + (first.blink ? " class=\"blink\"" : "") + ">" +
               glyphs + "</text>\n";
      }
      c = end;
    }
  }
  if (cursor.shape != CursorShape::hidden) {
    // The height is taken off the row's bottom edge, so an underline in row 1 starts at y = 17 and
    // a half block, 19 / 2 = 9 high, at y = 10.
    const int h = cursor.shape == CursorShape::underline ? 2 : cell_height / 2;
    out += "<rect x=\"" + number((cursor.column - 1) * cell_width) + "\" y=\"" +
           number(cursor.row * cell_height - h) + "\" width=\"" + number(cell_width) +
           "\" height=\"" + number(h) + "\" fill=\"" +
           hex_colour(cells.at(cursor.row, cursor.column).fg) + "\" class=\"blink\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace vx
