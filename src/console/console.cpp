// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <algorithm>
#include <string>

#include "console/fault.h"

namespace vx {

namespace {

// Keeps the text screen as cells in memory and turns printing, cursor moves and key presses into
// changes to that state. Printed text goes through start_item and print_here to write_glyph or
// apply_control, which share row_ and column_. The display changes only when present hands the
// cells to the device, so the waits here call it first. Keys meant for a later read pass through
// queue_, oldest first. Once write_plain has run, present shows its separate copy and later
// changes to cells_ no longer appear.
bool is_skipped(const KeyEntry& e) {
  return e.kind == KeyEntry::Kind::extended && !is_listed_extended(e.code);
}

Text key_text(const KeyEntry& e) {
  if (e.kind == KeyEntry::Kind::extended) return Text{'\0', static_cast<char>(e.code)};
  return Text(1, static_cast<char>(e.code));
}

}  // namespace

// --- Cells and printing ------------------------------------------------------

Cell Console::current_cell(std::uint8_t code) const {
  // Foreground 20 on background 9 is stored as colour 4, blinking, on background 1.
  return Cell{code, static_cast<std::uint8_t>(foreground_ % 16),
              static_cast<std::uint8_t>(background_ % 8), foreground_ >= 16};
}

void Console::fill_row(int row) {
  const Cell blank = current_cell(32);
  for (int c = 1; c <= screen_columns; ++c) cells_.at(row, c) = blank;
}

void Console::set_text_mode() {
  // The mode change itself clears the display in light grey on black; the
  // start-up steps that always follow set the colours and clear again.
  for (int r = 1; r <= screen_rows; ++r)
    for (int c = 1; c <= screen_columns; ++c) cells_.at(r, c) = Cell{};
  row_ = 1;
  column_ = 1;
  cursor_shape_ = CursorShape::hidden;
  numbers_.clear();
}

void Console::clear_screen() {
  for (int r = 1; r <= screen_rows; ++r) fill_row(r);
  if (legend_) {
    // Each key has eight columns, so key 10 puts its digits in columns 73 and 74. Only the code is
    // set, which leaves the colours fill_row gave the row.
    for (int key = 1; key <= 10; ++key) {
      const std::string number = std::to_string(key);
      for (std::size_t i = 0; i < number.size(); ++i)
        cells_.at(screen_rows, (key - 1) * 8 + 1 + static_cast<int>(i)).code =
            static_cast<std::uint8_t>(number[i]);
    }
  }
  row_ = 1;
  column_ = 1;
  numbers_.clear();
}

void Console::set_cursor(int row, int column, SourceSite where) {
  // With the legend on, row 25 is refused as a cursor row.
  const int last_row = legend_ ? window_last_row : screen_rows;
  if (row < 1 || row > last_row || column < 1 || column > screen_columns)
    raise_fault(ErrorKind::illegal_function_call, where);
  row_ = row;
  column_ = column;
}

void Console::set_colour(int foreground, int background, SourceSite where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    raise_fault(ErrorKind::illegal_function_call, where);
  foreground_ = foreground;
  background_ = background;
}

void Console::set_colour(int foreground, SourceSite where) {
  // Passing the site on makes a fault name the caller's line instead of this one.
  set_colour(foreground, background_, where);
}

int Console::screen_char(int row, int column, SourceSite where) {
  if (row < 1 || row > screen_rows || column < 1 || column > screen_columns)
    raise_fault(ErrorKind::illegal_function_call, where);
  const int code = cells_.at(row, column).code;
  return code == 0 ? 32 : code;
}

void Console::place_cursor(int row, int column) {
  row_ = std::clamp(row, 1, screen_rows);
  column_ = std::clamp(column, 1, screen_columns + 1);
}

void Console::scroll_window() {
  // Copying from the top down reads each row before it is overwritten. Row 25 lies outside the
  // window and stays as it is.
  for (int r = 1; r < window_last_row; ++r)
    for (int c = 1; c <= screen_columns; ++c) cells_.at(r, c) = cells_.at(r + 1, c);
  fill_row(window_last_row);
  ++scrolls_;
}

void Console::new_line() {
  column_ = 1;
  // A cursor on row 25 also scrolls the window and then lands on row 24.
  if (row_ >= window_last_row) {
    scroll_window();
    row_ = window_last_row;
  } else {
    ++row_;
  }
}

void Console::write_glyph(std::uint8_t code) {
  // Filling column 80 only leaves the cursor at 81. The wrap, and any scroll it causes, waits for
  // the next glyph, so a full row 24 does not scroll by itself.
  if (column_ > screen_columns) new_line();
  cells_.at(row_, column_) = current_cell(code);
  ++column_;
}

void Console::apply_control(std::uint8_t code) {
  switch (code) {
    case 7:
      beep();
      break;
    case 9:
      // Writes at least one blank and stops at columns 9, 17 and so on: from column 6 it writes
      // three, from column 9 eight.
      do write_glyph(32);
      while ((column_ - 1) % 8 != 0);
      break;
    case 10:
    case 13:
      new_line();
      break;
    case 11:
      row_ = 1;
      column_ = 1;
      break;
    case 12:
      // Row 25 is kept. The kept numbers need no clearing here, because row_now no longer finds
      // their text in the blanked cells.
      for (int r = 1; r <= window_last_row; ++r) fill_row(r);
      row_ = 1;
      column_ = 1;
      break;
    case 28:  // right
      if (column_ < screen_columns) {
        ++column_;
      } else if (row_ < window_last_row) {
        ++row_;
        column_ = 1;
      }
      break;
    case 29:  // left
      if (column_ > screen_columns) {
        column_ = screen_columns;
      } else if (column_ > 1) {
        --column_;
      } else if (row_ > 1 && row_ < screen_rows) {
        --row_;
        column_ = screen_columns;
      }
      break;
    case 30:  // up
      if (row_ > 1 && row_ < screen_rows) --row_;
      break;
    case 31:  // down
      if (row_ < window_last_row) ++row_;
      break;
  }
}

void Console::start_item(std::size_t size) {
  const int room = screen_columns + 1 - column_;
  // At column 70 there is room for 11 characters, so an item of 12 moves to the next row. An item
  // at column 1 stays there even if it is longer than a row, since a new line would gain no room.
  if (column_ != 1 && static_cast<int>(size) > room) new_line();
}

void Console::print_text(TextView text, LineEnd end) {
  start_item(text.size());
  print_here(text);
  if (end == LineEnd::new_line) new_line();
}

void Console::print_number_item(TextView item, std::size_t length, NumberKind kind, double value,
                                LineEnd end) {
  start_item(item.size());
  // Taken after start_item, which may have moved to another row, and before print_here moves the
  // cursor past the text.
  const KeptNumber kept{{row_, column_, Text(item.substr(0, length)), kind, value}, scrolls_};
  print_here(item);
  // Whatever this item has covered, or scrolling has taken off the screen,
  // goes; so does an older number in the same place with the same text.
  std::erase_if(numbers_, [&](const KeptNumber& k) {
    const std::optional<int> row = row_now(k, cells_, 0);
    return !row || (*row == kept.number.row && k.number.column == kept.number.column);
  });
  // Added only after the pruning, because its same-place test would match this entry too.
  numbers_.push_back(kept);
  if (end == LineEnd::new_line) new_line();
}

std::optional<int> Console::row_now(const KeptNumber& kept, const ScreenCells& cells,
                                    int all_rows_scrolled) const {
  int row = kept.number.row;
  // A number printed on row 10 at scroll count 3 is on row 6 once the count is 7. Row 25 does not
  // move with the window.
  if (row <= window_last_row) row -= static_cast<int>(scrolls_ - kept.scrolls);
  row -= all_rows_scrolled;
  if (row < 1) return std::nullopt;
  const Text& text = kept.number.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int column = kept.number.column + static_cast<int>(i);
    // Text that would run past column 80 counts as not shown, as does text with even one cell
    // changed.
    if (column > screen_columns || cells.at(row, column).code != static_cast<std::uint8_t>(text[i]))
      return std::nullopt;
  }
  return row;
}

std::vector<PrintedNumber> Console::shown_numbers() const {
  const ScreenCells& cells = plain_ ? plain_->cells : cells_;
  const int all_rows_scrolled = plain_ ? plain_->scrolls : 0;
  std::vector<PrintedNumber> shown;
  for (const KeptNumber& k : numbers_) {
    if (const std::optional<int> row = row_now(k, cells, all_rows_scrolled)) {
      shown.push_back(k.number);
      shown.back().row = *row;
    }
  }
  // numbers_ is in order of printing, which need not be the order on the screen.
  std::sort(shown.begin(), shown.end(), [](const PrintedNumber& a, const PrintedNumber& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return shown;
}

void Console::print_here(TextView text) {
  for (char ch : text) {
    const auto code = static_cast<std::uint8_t>(ch);
    // Other low codes, such as 0, 8 and 27, are drawn as glyphs.
    const bool control = code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
    if (control)
      apply_control(code);
    else
      write_glyph(code);
  }
}

// --- Keyboard ----------------------------------------------------------------

void Console::take_typed_ahead(std::size_t already_taken) {
  // The caller's count covers an entry it has queued itself, so that a single key still reaches
  // note_arrival when nothing follows it.
  std::size_t taken = already_taken;
  while (auto press = device_.typed_ahead()) {
    if (!press->entry) continue;
    queue_.push_back(*press->entry);
    ++taken;
  }
  if (taken > 0) note_arrival();
}

void Console::note_arrival() {
  // Two ticks without a key are a pause no paste makes, whatever a device's
  // reads cut it into; one tick could be a boundary crossed within a read.
  const Ticks t = device_.now();
  const bool quiet = t - last_arrival_ >= 2;
  last_arrival_ = t;
  const bool several = queue_.size() > 1;
  if (quiet || !burst_) burst_bell_ = false;
  // If several keys arrive at tick 100, a single one at tick 101 still belongs to the burst.
  // Another at 103, with the queue otherwise read, comes after two quiet ticks and ends it.
  burst_ = several || (burst_ && !quiet);
}

void Console::refuse_key() {
  if (burst_bell_) return;
  // Set for a lone key as well. Outside a burst note_arrival clears it at the next arrival, so
  // that key can ring again.
  burst_bell_ = true;
  beep();
}

Text Console::poll_key() {
  take_typed_ahead();
  while (!queue_.empty()) {
    const KeyEntry e = queue_.front();
    queue_.pop_front();
    // Break entries are dropped here; only next_entry hands them to its caller.
    if (e.kind == KeyEntry::Kind::brk || is_skipped(e)) continue;
    return key_text(e);
  }
  return {};
}

Text Console::take_key() {
  for (;;) {
    Text key = poll_key();
    if (!key.empty()) return key;
    present();
    // The press is queued, not returned, so that poll_key applies its skipping rules to it on the
    // next pass.
    if (auto press = device_.wait_press(std::nullopt); press && press->entry)
      queue_.push_back(*press->entry);
  }
}

KeyEntry Console::next_entry() {
  // The queue is read to its end before the device is asked again: a paste
  // of any length costs one look at the device per read it came in.
  if (queue_.empty()) take_typed_ahead();
  for (;;) {
    while (!queue_.empty()) {
      const KeyEntry e = queue_.front();
      queue_.pop_front();
      if (!is_skipped(e)) return e;
    }
    present();
    const auto press = device_.wait_press(std::nullopt);
    const bool entered = press && press->entry;
    if (entered) queue_.push_back(*press->entry);
    // What came in with it belongs to the same arrival; presses that enter
    // nothing (characters the code page lacks, in a paste of them) are
    // passed over together, not one wait each.
    take_typed_ahead(entered ? 1 : 0);
  }
}

Text Console::read_char() {
  const KeyEntry e = next_entry();
  // Extended and break entries both come back as a single code 0, without the scan code.
  return Text(1, e.kind == KeyEntry::Kind::ordinary ? static_cast<char>(e.code) : '\0');
}

void Console::wait_for_key(int limit_seconds) {
  // Keys typed before the call are queued first: only a new press ends it.
  take_typed_ahead();
  present();
  std::optional<Ticks> deadline;
  if (limit_seconds > 0) deadline = device_.now() + ticks_for_seconds(limit_seconds);
  // A press that enters nothing, such as a modifier alone, ends this wait too but leaves the queue
  // unchanged.
  if (auto press = device_.wait_press(deadline); press && press->entry)
    queue_.push_back(*press->entry);
}

void Console::discard_keys() {
  // Presses still held by the device are drawn into the queue first; clearing the queue alone
  // would leave them to be read later.
  take_typed_ahead();
  queue_.clear();
}

void Console::wait_for_key_to_read() {
  present();
  // A modifier pressed alone leaves nothing to read, and an extended key that
  // every read skips is as good as nothing: neither ends this wait.
  for (;;) {
    const auto press = device_.wait_press(std::nullopt);
    if (press && press->entry && !is_skipped(*press->entry)) return;
  }
}

void Console::pause(Ticks ticks) {
  present();
  device_.pause(ticks);
}

void Console::beep() {
  // Shows what was printed before the bell, so that the screen is up to date when it rings.
  present();
  device_.bell();
}

void Console::write_plain(TextView text) {
  // The copy is made at the first call only; later calls carry on from its own cursor.
  if (!plain_) plain_ = PlainDisplay{cells_, row_, column_};
  PlainDisplay& d = *plain_;
  const auto line_feed = [&d] {
    if (d.row < screen_rows) {
      ++d.row;
      return;
    }
    // The row brought in takes the colours of the cell under the cursor.
    Cell blank = d.cells.at(d.row, std::min(d.column, screen_columns));
    blank.code = 32;
    for (int r = 1; r < screen_rows; ++r)
      for (int c = 1; c <= screen_columns; ++c) d.cells.at(r, c) = d.cells.at(r + 1, c);
    for (int c = 1; c <= screen_columns; ++c) d.cells.at(screen_rows, c) = blank;
    ++d.scrolls;
  };
  for (char ch : text) {
    if (ch == '\r') {
      d.column = 1;
    } else if (ch == '\n') {
      line_feed();
    } else {
      if (d.column > screen_columns) {
        // The column is reset before the feed, so a row scrolled in by a wrap takes its colours
        // from column 1.
        d.column = 1;
        line_feed();
      }
      d.cells.at(d.row, d.column).code = static_cast<std::uint8_t>(ch);
      ++d.column;
    }
  }
}

CursorView Console::held_cursor() const {
  if (plain_) return CursorView{plain_->row, plain_->column, CursorShape::hidden};
  return CursorView{row_, column_, cursor_shape_};
}

void Console::present() {
  CursorView cursor = held_cursor();
  cursor.column = std::min(cursor.column, screen_columns);
  device_.show(plain_ ? plain_->cells : cells_, cursor);
}

void Console::end_program() {
  cursor_shape_ = CursorShape::hidden;
  // The last screen must be shown before finish, which leaves the display as it stands.
  present();
  legend_ = false;
  device_.finish();
  // Leaves by exception, so callers are unwound and whatever catches it learns from ending_ how
  // the program ended.
  throw ProgramEnded{0, ending_};
}

}  // namespace vx
