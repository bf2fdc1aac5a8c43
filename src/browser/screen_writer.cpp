/*
 * Draws a frame as terminal escape sequences by comparing it with the one kept from the last call.
 * Changed cells go out first, then the cursor, whose place the glyphs disturb. The colours last
 * sent are tracked within one call only, the cells and cursor across calls.
 */
#include "browser/screen_writer.h"

#include "console/cp437.h"

namespace vx {

namespace {

// The -1 equals no masked colour, so the first cell drawn in a frame sends its colours in full.
struct Pen {
  int fg = -1, bg = -1;
  bool blink = false;
};

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

void move_to(std::string& out, int row, int column) {
  out += "\x1b[";
  append_number(out, row);
  out += ';';
  append_number(out, column);
  out += 'H';
}

void set_pen(std::string& out, Pen& pen, const Cell& cell) {
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  if (pen.fg == fg && pen.bg == bg && pen.blink == cell.blink) return;
  // The leading 0 clears all attributes, which is what turns an earlier cell's blink off.
  out += "\x1b[0;38;5;";
  append_number(out, fg);
  out += ";48;5;";
  append_number(out, bg);
  if (cell.blink) out += ";5";
  out += 'm';
  pen = {fg, bg, cell.blink};
}

void put_glyph(std::string& out, const Cell& cell) {
  // Code 0 has no glyph: the view shows a blank.
  out += cell.code == 0 ? std::string(" ") : utf8_of(cp437_glyphs[cell.code]);
}

const char* cursor_look(CursorShape shape) {
  switch (shape) {
    case CursorShape::hidden:
      return "\x1b[?25l";
    case CursorShape::underline:
      return "\x1b[3 q\x1b[?25h";  // blinking, as the PC's
    case CursorShape::lower_half:
      return "\x1b[1 q\x1b[?25h";  // the view's nearest to half a cell: a block
  }
  return "";
}

}  // namespace

std::string ScreenWriter::frame(const ScreenCells& cells, const CursorView& cursor) {
  std::string out;
  const bool whole = !shown_;
  if (whole) out += "\x1b[?7l\x1b[?25l";
  const bool cursor_moves =
      whole || shown_->cursor.row != cursor.row || shown_->cursor.column != cursor.column;
  Pen pen;
  for (int r = 1; r <= screen_rows; ++r) {
    // Changed columns 5, 6 and 9 need a move before 5 and 9 only; 0 matches no column, so a row's
    // first changed cell gets one.
    int next_column = 0;  // where the view's cursor stands after the last glyph
    for (int c = 1; c <= screen_columns; ++c) {
      const Cell& cell = cells.at(r, c);
      if (!whole && shown_->cells.at(r, c) == cell) continue;
      if (next_column != c) move_to(out, r, c);
      set_pen(out, pen, cell);
      put_glyph(out, cell);
      next_column = c + 1;
    }
  }
  const bool changed = !out.empty();
  if (changed || cursor_moves) move_to(out, cursor.row, cursor.column);
  if (whole || shown_->cursor.shape != cursor.shape) out += cursor_look(cursor.shape);
  shown_ = Shown{cells, cursor};
  return out;
}

}  // namespace vx
