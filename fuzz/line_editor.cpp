// SPDX-License-Identifier: MIT
// Random keys into the line editor on a Console over the headless device,
// from a random start cell and in random colours. The screen must always be
// what the editor's text implies: the screen as it was when the entry began,
// scrolled as often as the window has scrolled since, with the text over it
// from the start cell and blanks over every cell a longer text covered
// before; the cursor at the edit position, inside the window. A break must
// write its report from the edit position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "console/console.h"
#include "console/text.h"
#include "headless/headless_device.h"
#include "line_entry/line_editor.h"

namespace {

using vx::KeyEntry;
namespace scan = vx::scan;

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint8_t extended_keys[] = {
    scan::left,
    scan::right,
    scan::home,
    scan::end,
    scan::ctrl_left,
    scan::ctrl_right,
    scan::ctrl_end,
    scan::ins,
    scan::del,
    scan::f1,
    scan::f10,
    scan::f11,
    scan::f12,
    scan::up,
    scan::down,
    scan::page_up,
    scan::page_down,
    scan::ctrl_home,
    scan::shift_tab,
    scan::ctrl_2,
    scan::shift_f1,
    scan::alt_f12,
    scan::alt_1,
    16 /* Alt+Q */,
    scan::ctrl_page_up,
    scan::ctrl_up,
    scan::alt_left,
    200,
    0,
    scan::ctrl_f1,
    scan::ctrl_page_down,
};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Most bytes are ordinary codes, so that text piles up; the top of the range
// picks editing and other extended keys, and an escape byte reaches the
// highest codes, any scan code and the break entry.
KeyEntry key_of(Bytes& in) {
  const std::uint8_t b = in.next();
  if (b < 0xE0) return KeyEntry::ordinary(b == 0 ? 32 : b);
  if (b < 0xFF) return KeyEntry::extended(extended_keys[(b - 0xE0) % std::size(extended_keys)]);
  const std::uint8_t c = in.next();
  if (c < 0x08) return KeyEntry::break_entry();
  if (c < 0x80) return KeyEntry::ordinary(static_cast<std::uint8_t>(c | 0x80));
  return KeyEntry::extended(static_cast<std::uint8_t>(c - 0x80));
}

// A blank as the Console writes it in these colours; an entry changes no
// colour, so the ones set before it hold throughout.
vx::Cell blank_in(int foreground, int background) {
  return vx::Cell{32, static_cast<std::uint8_t>(foreground % 16),
                  static_cast<std::uint8_t>(background % 8), foreground >= 16};
}

// The screen an entry must leave, from the screen it began on.
class ScreenModel {
 public:
  ScreenModel(const vx::Console& console, const vx::LineEditor& editor, vx::Cell blank)
      : console_(console),
        editor_(editor),
        blank_(blank),
        base_(console.cells()),
        scrolls_(console.scroll_count()),
        checked_scrolls_(scrolls_),
        start_row_(console.cursor_row()),
        start_column_(console.cursor_column()) {}

  // Where the character at `index` stands: from the start cell on, row by
  // row, and as many rows higher as the window has scrolled.
  std::pair<int, int> cell_of(std::size_t index) const {
    const int linear = start_column_ - 1 + static_cast<int>(index);
    const int row = start_row_ - static_cast<int>(console_.scroll_count() - scrolls_);
    return {row + linear / vx::screen_columns, linear % vx::screen_columns + 1};
  }

  // The text's cells and the cursor: all that a key may change.
  void check_entry() {
    const vx::Text& text = editor_.text();
    check(text.size() <= vx::LineEditor::max_length);
    check(editor_.position() <= text.size());
    covered_ = std::max(covered_, text.size());
    const vx::Cell blank = blank_;
    auto [row, column] = cell_of(0);
    check(row >= 1);
    for (std::size_t i = 0; i < covered_; ++i) {
      check(row <= vx::window_last_row);
      const vx::Cell& cell = console_.cells().at(row, column);
      check(cell.code == (i < text.size() ? static_cast<std::uint8_t>(text[i]) : 32) &&
            cell.fg == blank.fg && cell.bg == blank.bg && cell.blink == blank.blink);
      if (++column > vx::screen_columns) {
        column = 1;
        ++row;
      }
    }
    const auto cursor = cell_of(editor_.position());
    check(editor_.cell_of(editor_.position()) == cursor);
    check(console_.cursor_row() == cursor.first && console_.cursor_column() == cursor.second);
    check(cursor.first <= vx::window_last_row);
  }

  // Every cell. A stray write outside the text's cells would stay there, so
  // this runs when the window scrolls and when an entry ends.
  void check_screen() {
    check_entry();
    const vx::Cell blank = blank_;
    vx::ScreenCells expected = base_;
    for (long s = scrolls_; s < console_.scroll_count(); ++s) {
      for (int r = 1; r < vx::window_last_row; ++r)
        for (int c = 1; c <= vx::screen_columns; ++c) expected.at(r, c) = expected.at(r + 1, c);
      for (int c = 1; c <= vx::screen_columns; ++c) expected.at(vx::window_last_row, c) = blank;
    }
    for (std::size_t i = 0; i < covered_; ++i) {
      const auto [row, column] = cell_of(i);
      expected.at(row, column) = console_.cells().at(row, column);  // checked above
    }
    check(expected == console_.cells());
  }

  void check_after_key() {
    if (console_.scroll_count() == checked_scrolls_) return check_entry();
    checked_scrolls_ = console_.scroll_count();
    check_screen();
  }

 private:
  const vx::Console& console_;
  const vx::LineEditor& editor_;
  vx::Cell blank_;
  vx::ScreenCells base_;
  long scrolls_;
  long checked_scrolls_;
  int start_row_;
  int start_column_;
  std::size_t covered_ = 0;
};

// Blanks in colours no entry uses, so that a stray write shows.
void fill_screen(vx::Console& console) {
  console.set_colour(2, 3);
  console.clear_screen();
}

// The cells of "*Break*", written as plain output from the edit position:
// it runs on past column 80, and the report's new line behind it moves the
// output one row down, scrolling all 25 rows from the last one.
void check_break_report(const vx::ScreenCells& display, int row, int column) {
  constexpr vx::TextView report = "*Break*";
  const int length = static_cast<int>(report.size());
  const int last_row = row + (column - 1 + length - 1) / vx::screen_columns;
  const int scrolled = std::max(0, last_row + 1 - vx::screen_rows);
  for (int k = 0; k < length; ++k) {
    const int linear = column - 1 + k;
    const int r = row + linear / vx::screen_columns - scrolled;
    if (r >= 1) check(display.at(r, linear % vx::screen_columns + 1).code == report[k]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  vx::HeadlessDevice device({});
  vx::Console console(device);
  fill_screen(console);
  const std::uint8_t row = in.next();
  const std::uint8_t column = in.next();
  const std::uint8_t colours = in.next();
  // Any colours but the pattern's.
  const int foreground = colours % 32;
  int background = colours / 32 % 16;
  if (background % 8 == 3) background = 4;
  console.set_colour(foreground, background);
  const vx::Cell blank = blank_in(foreground, background);
  console.place_cursor(1 + row % vx::window_last_row, 1 + column % (vx::screen_columns + 1));
  console.print_here("> ");

  auto editor = std::make_unique<vx::LineEditor>(console);
  auto model = std::make_unique<ScreenModel>(console, *editor, blank);
  while (!in.empty()) {
    const KeyEntry key = key_of(in);
    const auto [edit_row, edit_column] = model->cell_of(editor->position());
    try {
      if (editor->press(key) == vx::LineEditor::Outcome::entered) {
        model->check_screen();
        // The next prompt follows on the row below, as a numeric entry's would.
        console.new_line();
        console.print_here("? ");
        editor = std::make_unique<vx::LineEditor>(console);
        model = std::make_unique<ScreenModel>(console, *editor, blank);
      }
    } catch (const vx::ScriptUsedUp&) {
      // The break report waits for a key the script does not have.
      check(key.kind == KeyEntry::Kind::brk ||
            (key.kind == KeyEntry::Kind::ordinary && key.code == 3));
      check_break_report(device.display(), edit_row, edit_column);
      return 0;
    }
    model->check_after_key();
  }
  model->check_screen();
  return 0;
}
