// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <utility>

#include "console/console.h"
#include "console/keys.h"
#include "console/text.h"

namespace vx {

// The editor of one typed line, shown from the cell behind its prompt. It can
// be fed key by key (`press`) or left to read the keyboard until Enter
// (`edit`); every key updates the screen at once.
class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;

  enum class Outcome : std::uint8_t { editing, entered };

  // Starts an empty entry at the cursor. A cursor behind a full row moves to
  // the start of the next one first, scrolling the window from row 24.
  explicit LineEditor(Console& console);

  // Acts on one key. Ctrl+C and Ctrl+Break end the program with the break
  // report and do not return.
  Outcome press(KeyEntry key);

  // Reads keys until Enter and returns the text; the cursor is then left at
  // the edit position.
  Text edit();

  const Text& text() const { return text_; }
  std::size_t position() const { return position_; }
  bool insert_mode() const { return insert_; }

  // The screen cell of a position in the text (0 to its length), following
  // the start cell upwards when the window has scrolled. The row can be one
  // below the window for the cell behind a text that fills its last row.
  std::pair<int, int> cell_of(std::size_t index) const;

 private:
  void type(char code);
  // Writes the text again from its first character that differs from what
  // the screen shows, blanks behind a shortened text, and puts the cursor at
  // the edit position.
  void show_change();
  void place_at_position();
  void press_ordinary(std::uint8_t code);
  void press_extended(std::uint8_t scan_code);
  [[noreturn]] void break_entry();

  Console& console_;
  Text text_;
  Text shown_;  // the text as the screen shows it
  std::size_t position_ = 0;
  bool insert_ = false;
  bool entered_ = false;
  int start_row_ = 1;
  int start_column_ = 1;
  long scrolls_at_start_ = 0;
};

}  // namespace vx
