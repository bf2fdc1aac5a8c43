// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "console/device.h"
#include "console/fault.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/text.h"

namespace vx {

// How a print ends: with a new line, or with the cursor staying behind the
// last character printed.
enum class LineEnd : std::uint8_t { new_line, stay };

// The kind a printed number was stored in.
enum class NumberKind : std::uint8_t { double_precision, single_precision, integer };

// A number on the screen as it was printed: where its text starts, the text
// (without the blank after it), its kind and its stored value, which a double
// holds exactly whatever the kind.
struct PrintedNumber {
  int row;
  int column;
  Text text;
  NumberKind kind;
  double value;
};

// The text screen and the keyboard: 25 by 80 cells, the cursor with its
// deferred wrap, the text window of rows 1 to 24, the current colours, the
// function-key legend and the key queue. Every screen of the program is built
// from these operations.
class Console {
 public:
  explicit Console(Device& device) : device_(device) {}

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- The program's operations ------------------------------------------

  void set_text_mode();
  void clear_screen();
  void set_cursor(int row, int column, SourceSite where = SourceSite::here());
  void set_colour(int foreground, int background, SourceSite where = SourceSite::here());
  void set_colour(int foreground, SourceSite where = SourceSite::here());
  void print_text(TextView text, LineEnd end);
  // Prints `item` exactly as `print_text` does and keeps, beside the cells,
  // that its first `length` cells show a number of this kind and value.
  void print_number_item(TextView item, std::size_t length, NumberKind kind, double value,
                         LineEnd end);
  // Prints the text from the cursor exactly as `print_text` with the end stay
  // would, but without the fit test: a prompt starts right where the cursor
  // stands, however little room is left on the row.
  void print_here(TextView text);
  int screen_char(int row, int column, SourceSite where = SourceSite::here());
  // Empty, one character (an ordinary key) or two (code 0 and the scan code).
  Text poll_key();
  // A limit of 0 waits without limit, n waits at most n seconds.
  void wait_for_key(int limit_seconds = 0);
  Text read_char();
  void beep();
  [[noreturn]] void end_program();
  // The bell for a key the line editor cannot take. Keys that come in one
  // burst (a paste, keys that piled up while the program was busy) share one
  // bell; a key that comes on its own rings its own.
  void refuse_key();

  // --- Blocking key reads built on the queue -------------------------------

  // What a loop calling `poll_key` until it is not empty would return, but
  // sleeping in the device instead of spinning.
  Text take_key();
  // The next queue entry as the line editor sees it: blocks until there is
  // one; extended keys missing from the key table are skipped, break entries
  // are delivered.
  KeyEntry next_entry();
  // Drops every key queued or typed ahead.
  void discard_keys();
  // Blocks until a key is pressed that a read would take (not Shift, Ctrl or
  // Alt alone, not an extended key every read skips); nothing is queued.
  void wait_for_key_to_read();
  // Lets time pass with the screen shown and the keyboard unread.
  void pause(Ticks ticks);

  // --- The cell model, for the line editor, reports and tests -------------

  const ScreenCells& cells() const { return cells_; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }  // 1 to 81
  // Whether Ctrl+T has switched the legend on; the screen shows it only while
  // an entry draws row 25, so the tests ask here.
  bool function_key_legend() const { return legend_; }
  void switch_function_key_legend() { legend_ = !legend_; }
  void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }
  // Set by the reports before they end the program, so that the end says how.
  void set_ending(Ending ending) { ending_ = ending; }

  // Moves the cursor anywhere on the screen, column 81 included, without the
  // range rule of `set_cursor` (for the line editor's own positioning).
  void place_cursor(int row, int column);
  // Writes one glyph at the cursor by the printing rule: a cursor at column 81
  // wraps first; the column then advances.
  void write_glyph(std::uint8_t code);
  // The printing rule's new line: column 1, one row down, or a scroll of the
  // text window from row 24 or 25.
  void new_line();
  // How often the text window has scrolled since the start; lets a line entry
  // follow its start cell upwards.
  long scroll_count() const { return scrolls_; }
  // The printed numbers the screen `present` puts on the device still shows,
  // where scrolling has taken them, top to bottom: those whose cells hold
  // their text yet. For tools that read the results as data; the program
  // never reads them.
  std::vector<PrintedNumber> shown_numbers() const;

  // Plain terminal output for the error and break reports: it starts at the
  // cursor and goes past the cell model onto what the display shows. Code 13
  // returns to column 1, code 10 moves one row down and scrolls all 25 rows
  // from row 25; every other code is a glyph that keeps its cell's colours.
  void write_plain(TextView text);

  // The cursor as the Console holds it, at column 81 while the wrap of a full
  // row is pending (a display shows it in column 80); once plain output has
  // begun, where that output stands.
  CursorView held_cursor() const;
  // Puts the screen on the device: the cells as the Console holds them, or,
  // once plain output has begun, the display it has written.
  void present();
  Device& device() { return device_; }

 private:
  void fill_row(int row);
  void scroll_window();
  void apply_control(std::uint8_t code);
  void take_typed_ahead(std::size_t already_taken = 0);
  void note_arrival();
  Cell current_cell(std::uint8_t code) const;
  // A kept number's row in `cells` now, moved up by the window's scrolling
  // and by `all_rows_scrolled`; none once off the top, or once its cells
  // hold anything but its text.
  struct KeptNumber {
    PrintedNumber number;
    long scrolls;  // the window's scroll count when it was printed
  };
  std::optional<int> row_now(const KeptNumber& kept, const ScreenCells& cells,
                             int all_rows_scrolled) const;
  // The fit rule of an item: one that does not fit into the rest of the row
  // starts on the next.
  void start_item(std::size_t size);

  Device& device_;
  ScreenCells cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;  // 0 to 31; 16 and above blink
  int background_ = 0;  // 0 to 15; shows as the number mod 8
  bool legend_ = false;
  CursorShape cursor_shape_ = CursorShape::hidden;
  long scrolls_ = 0;
  Ending ending_ = Ending::normal;
  std::deque<KeyEntry> queue_;
  // Cleared with the screen and pruned at each number printed, so that it
  // holds no more than the screen shows.
  std::vector<KeptNumber> numbers_;

  // Keys came several at once lately, with no quiet between them, and
  // whether one of them has rung the bell already.
  bool burst_ = false;
  bool burst_bell_ = false;
  Ticks last_arrival_ = 0;

  struct PlainDisplay {
    ScreenCells cells;
    int row;
    int column;
    int scrolls = 0;  // all 25 rows at a time
  };
  std::optional<PlainDisplay> plain_;
};

// The timer ticks of a wait limited to `seconds`: 18 a second plus a fifth of
// a tick a second, rounded (2 seconds are 36 ticks).
constexpr Ticks ticks_for_seconds(int seconds) {
  return 18 * seconds + seconds / 5 + (seconds % 5 >= 3 ? 1 : 0);
}

}  // namespace vx
