// SPDX-License-Identifier: MIT
#include "windows/console_device.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/pc_timer.h"
#include "console/window_rows.h"

namespace vx {

namespace {

// The console's clock counts microseconds; a wait rounds up, so that the
// ticks have passed when it ends.
Micros micros_of(Ticks ticks) {
  // Adding 999 before dividing rounds up: 1000 ns gives 1 µs, 1001 ns gives 2.
  return static_cast<Micros>((nanos_for_ticks(ticks) + 999) / 1000);
}

HostCell host_cell(const Cell& cell) {
  return {static_cast<char16_t>(cp437_glyphs[cell.code]), console_attributes(cell)};
}

}  // namespace

std::uint16_t console_attributes(const Cell& cell) {
  // The console numbers its colours as the PC does: blue 1, green 2, red 4,
  // bright 8.
  const int background = (cell.bg & 7) | (cell.blink ? 8 : 0);
  // With foreground 7, background 1 and blink set, the background becomes 9 and the word 0x97. The
  // shift binds tighter than the |.
  return static_cast<std::uint16_t>((cell.fg & 15) | background << 4);
}

int cursor_height_percent(CursorShape shape) {
  switch (shape) {
    case CursorShape::underline:
      return 25;
    case CursorShape::lower_half:
      return 50;
    case CursorShape::hidden:
      break;
  }
  return 0;
}

ConsoleDevice::ConsoleDevice(ConsoleHost& host) : host_(host), start_(host.now()) {}

Micros ConsoleDevice::since_start() const {
  return host_.now() - start_;
}

// --- Time --------------------------------------------------------------------

Ticks ConsoleDevice::now() {
  // Widened to 64 bits before the factor of 1000 turns microseconds into nanoseconds.
  return ticks_after(static_cast<std::int64_t>(since_start()) * 1000);
}

void ConsoleDevice::pause(Ticks ticks) {
  if (ticks > 0) host_.sleep(micros_of(ticks));
}

void ConsoleDevice::bell() {
  host_.bell();
}

// --- Keys ----------------------------------------------------------------------

void ConsoleDevice::take_once(Unpaired& unpaired, bool from_record, KeyPress press) {
  // A press is queued on its first report and dropped on its second. If a record comes first,
  // records becomes 1 and the press is queued; the control event that follows finds that 1, takes
  // it back to 0 and adds nothing. Because a count grows only while the other is 0, at most one of
  // the two is above 0.
  int& mine = from_record ? unpaired.records : unpaired.signals;
  int& theirs = from_record ? unpaired.signals : unpaired.records;
  if (theirs > 0) {
    --theirs;
    return;
  }
  ++mine;
  pending_.push_back(press);
}

void ConsoleDevice::take(const std::vector<HostEvent>& events) {
  const KeyPress ctrl_c = KeyPress::of(KeyEntry::ordinary(3));
  const KeyPress ctrl_break = KeyPress::of(KeyEntry::break_entry());
  // Characters the code page lacks that come in one batch (a paste) share
  // one bell.
  bool rang = false;
  for (const HostEvent& e : events) {
    switch (e.kind) {
      case HostEvent::Kind::key:
        // One record can yield several keystrokes, or none. Ctrl+C is recognised by the translated
        // entry, Ctrl+Break by the record's virtual key; both go through the pairing, everything
        // else straight into the queue.
        for (const Keystroke& key : input_.translate(e.key)) {
          if (key.refused && !rang) {
            host_.bell();
            rang = true;
          }
          if (key.press.entry == ctrl_c.entry)
            take_once(ctrl_c_, true, key.press);
          else if (e.key.virtual_key == virtual_key::cancel)
            take_once(ctrl_break_, true, key.press);
          else
            pending_.push_back(key.press);
        }
        break;
      case HostEvent::Kind::resized:
        resized_ = true;
        break;
      case HostEvent::Kind::focus_lost:
        input_.focus_lost();
        break;
      case HostEvent::Kind::ctrl_c:
        // With the console's own handling of Ctrl+C off, it still arrives as
        // a control event on some consoles: the ordinary key of code 3.
        take_once(ctrl_c_, false, ctrl_c);
        break;
      case HostEvent::Kind::ctrl_break:
        take_once(ctrl_break_, false, ctrl_break);
        break;
    }
  }
  // Checked once after the whole batch, so several size changes cost one draw. Before the first
  // frame the flag simply stays set, and show clears it.
  if (resized_ && have_frame_ && !finished_) {
    resized_ = false;
    draw();
  }
}

std::optional<KeyPress> ConsoleDevice::typed_ahead() {
  // The host is asked only when the queue is empty, so keys already taken keep their order.
  if (pending_.empty()) take(host_.take_events());
  if (pending_.empty()) return std::nullopt;
  const KeyPress press = pending_.front();
  pending_.pop_front();
  return press;
}

std::optional<KeyPress> ConsoleDevice::wait_press(std::optional<Ticks> deadline) {
  std::optional<Micros> until;
  // The deadline is a point on the same clock as now(), counted from construction, not a length of
  // time.
  if (deadline) until = micros_of(*deadline);
  for (;;) {
    // Looked at before the deadline, so a key already queued is returned even when the time is up.
    if (!pending_.empty()) {
      const KeyPress press = pending_.front();
      pending_.pop_front();
      return press;
    }
    const Micros t = since_start();
    if (until && t >= *until) return std::nullopt;
    // A wait can end without a key, for instance after a resize, so the loop works out the
    // remaining time afresh on each turn.
    take(host_.wait_events(until ? std::optional<Micros>(*until - t) : std::nullopt));
  }
}

// --- The screen ----------------------------------------------------------------

void ConsoleDevice::draw() {
  const HostSize size = host_.window_size();
  const ScreenView view = view_for({size.rows, size.columns}, frame_, cursor_);
  if (!view.fits) {
    // The notice is written again only if the size changed or something else was showing.
    if (!drawn_ || !drawn_->notice || drawn_->size != size) {
      host_.clear();
      host_.write_notice(size_notice({size.rows, size.columns}, "window"));
      host_.set_cursor(0, 0, 0);
    }
    // Forgetting the old cells makes the next draw that fits a whole one.
    drawn_ = Drawn{};
    drawn_->size = size;
    drawn_->notice = true;
    return;
  }

  std::vector<HostCell> cells;
  cells.reserve(static_cast<std::size_t>((view.last_row - view.first_row + 1) * screen_columns));
  for (int r = view.first_row; r <= view.last_row; ++r)
    for (int c = 1; c <= screen_columns; ++c) cells.push_back(host_cell(frame_.at(r, c)));

  const int rows = view.last_row - view.first_row + 1;
  // The cell comparison below needs an earlier picture of the same rows at the same size;
  // otherwise everything is written. The test for an empty drawn_ comes first because the others
  // dereference it.
  const bool whole = !drawn_ || drawn_->notice || drawn_->size != size ||
                     drawn_->first_row != view.first_row || drawn_->last_row != view.last_row;
  if (whole) {
    host_.clear();
    host_.write(0, 0, screen_columns, rows, cells);
    drawn_ = Drawn{};
    drawn_->size = size;
    drawn_->first_row = view.first_row;
    drawn_->last_row = view.last_row;
    drawn_->cells = cells;
  } else {
    // Only the rectangle around the cells that changed.
    int top = rows, bottom = -1, left = screen_columns, right = -1;
    // Changes at row 2, column 5 and row 4, column 3 give rows 2 to 4 and columns 3 to 5: nine
    // cells in one write, unchanged ones included.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < screen_columns; ++c) {
        const auto i = static_cast<std::size_t>(r * screen_columns + c);
        if (cells[i] == drawn_->cells[i]) continue;
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
      }
    // bottom is still -1 when no cell differs, and then nothing is written.
    if (bottom >= 0) {
      std::vector<HostCell> part;
      for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
          part.push_back(cells[static_cast<std::size_t>(r * screen_columns + c)]);
      host_.write(left, top, right - left + 1, bottom - top + 1, part);
      // Moved only after part has been copied out of it.
      drawn_->cells = std::move(cells);
    }
  }

  const int column = cursor_.column - 1;
  // The host counts from 0 at the first row shown: with first_row 2, a cursor on row 5 goes to 3.
  // A cursor above the view is held at row 0.
  const int row = std::max(cursor_.row - view.first_row, 0);
  const int height = cursor_height_percent(cursor_.shape);
  // A whole draw has cleared the buffer, so the cursor is set again even if it has not moved.
  if (whole || column != drawn_->cursor_column || row != drawn_->cursor_row ||
      height != drawn_->cursor_height) {
    host_.set_cursor(column, row, height);
    drawn_->cursor_column = column;
    drawn_->cursor_row = row;
    drawn_->cursor_height = height;
  }
}

void ConsoleDevice::show(const ScreenCells& cells, const CursorView& cursor) {
  if (finished_) return;
  frame_ = cells;
  cursor_ = cursor;
  have_frame_ = true;
  // draw reads the window's size itself, so a resize still pending is covered by this draw.
  resized_ = false;
  draw();
}

// --- The end -------------------------------------------------------------------

void ConsoleDevice::finish() {
  if (finished_) return;
  // From here on show returns at once and take no longer draws, so nothing is drawn after the
  // hand-over.
  finished_ = true;
  const HostSize size = host_.window_size();
  const ScreenView kept = rows_kept_at_end({size.rows, size.columns}, frame_, cursor_);
  const int first = kept.first_row;
  const int last = kept.last_row;
  // Built from frame_ rather than drawn_, which holds no cells while the size notice is showing.
  std::vector<HostCell> cells;
  for (int r = first; r <= last; ++r)
    for (int c = 1; c <= screen_columns; ++c) cells.push_back(host_cell(frame_.at(r, c)));
  // The user's prompt goes on at the Console's cursor.
  host_.hand_back(cells, screen_columns, last - first + 1, cursor_.column - 1);
}

}  // namespace vx
