// SPDX-License-Identifier: MIT
#include "line_entry/line_editor.h"

#include <algorithm>

#include "console/fatal_error.h"

namespace vx {

namespace {

namespace code {
inline constexpr std::uint8_t ctrl_b = 2;  // word left
inline constexpr std::uint8_t ctrl_c = 3;
inline constexpr std::uint8_t ctrl_e = 5;  // delete to the end
inline constexpr std::uint8_t ctrl_f = 6;  // word right
inline constexpr std::uint8_t ctrl_g = 7;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t ctrl_j = 10;
inline constexpr std::uint8_t ctrl_k = 11;  // home
inline constexpr std::uint8_t ctrl_l = 12;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrl_n = 14;  // end
inline constexpr std::uint8_t ctrl_r = 18;  // insert mode
inline constexpr std::uint8_t ctrl_t = 20;  // function-key legend
inline constexpr std::uint8_t ctrl_u = 21;  // delete the whole text
inline constexpr std::uint8_t escape = 27;
inline constexpr std::uint8_t ctrl_backslash = 28;   // right
inline constexpr std::uint8_t ctrl_bracket = 29;     // left
inline constexpr std::uint8_t ctrl_caret = 30;       // Ctrl+6 on the US layout
inline constexpr std::uint8_t ctrl_underscore = 31;  // Ctrl+minus
}  // namespace code

// Only letters and digits make words; every other character separates them.
bool is_word_char(char c) {
  // These are plain ASCII ranges, so a code above 127, an accented letter included, separates
  // words, and the locale has no say.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::size_t tab_width = 8;

}  // namespace

LineEditor::LineEditor(Console& console) : console_(console) {
  // Row 25 lies outside the text window, which alone scrolls: an entry
  // begins within the window.
  if (console_.cursor_row() > window_last_row) console_.new_line();
  if (console_.cursor_column() > screen_columns) console_.new_line();
  // Read after the new lines above, which can scroll the window themselves; cell_of counts scrolls
  // from this point.
  start_row_ = console_.cursor_row();
  start_column_ = console_.cursor_column();
  scrolls_at_start_ = console_.scroll_count();
}

std::pair<int, int> LineEditor::cell_of(std::size_t index) const {
  // Scrolling moves the start of the text up. From column 75, index 10 gives linear 84, so one row
  // down at column 5. The row can come out below the window, which both callers deal with.
  const long row = start_row_ - (console_.scroll_count() - scrolls_at_start_);
  const long linear = (start_column_ - 1) + static_cast<long>(index);
  return {static_cast<int>(row + linear / screen_columns),
          static_cast<int>(linear % screen_columns + 1)};
}

void LineEditor::place_at_position() {
  const auto [row, column] = cell_of(position_);
  if (row > window_last_row) {
    // Behind a text that fills the window's last row: the window scrolls to
    // bring in the row where the cursor has to stand.
    console_.place_cursor(window_last_row, column);
    // The scroll raises the count that cell_of subtracts, so the position is found on the window's
    // last row from now on.
    console_.new_line();
  } else {
    console_.place_cursor(row, column);
  }
}

void LineEditor::show_change() {
  // Most keys of a long paste change nothing: a whole-text compare tells so
  // at once.
  if (text_ == shown_) {
    place_at_position();
    return;
  }
  std::size_t first = 0;
  while (first < shown_.size() && first < text_.size() && shown_[first] == text_[first]) ++first;
  const std::size_t last = std::max(shown_.size(), text_.size());
  if (first < last) {
    const auto [row, column] = cell_of(first);
    if (row > window_last_row)
      // The cell behind a full last row: the glyph's own wrap scrolls.
      console_.place_cursor(window_last_row, screen_columns + 1);
    else
      console_.place_cursor(row, column);
    for (std::size_t i = first; i < last; ++i)
      console_.write_glyph(static_cast<std::uint8_t>(i < text_.size() ? text_[i] : ' '));
    shown_ = text_;
  }
  place_at_position();
}

void LineEditor::type(char c) {
  if (!insert_ && position_ < text_.size()) {
    text_[position_] = c;
  } else if (text_.size() >= max_length) {
    console_.refuse_key();
    return;
  } else {
    text_.insert(position_, 1, c);
  }
  ++position_;
}

void LineEditor::break_entry() {
  // The break text starts at the cursor, so the cursor is put at the edit position first.
  place_at_position();
  break_end(console_);
}

void LineEditor::press_ordinary(std::uint8_t c) {
  switch (c) {
    case code::enter:
      insert_ = false;
      entered_ = true;
      break;
    case code::backspace:
      if (position_ > 0) {
        text_.erase(position_ - 1, 1);
        --position_;
      } else if (!text_.empty()) {
        text_.erase(0, 1);
      }
      break;
    case code::ctrl_bracket:
      press_extended(scan::left);
      break;
    case code::ctrl_backslash:
      press_extended(scan::right);
      break;
    case code::ctrl_k:
      press_extended(scan::home);
      break;
    case code::ctrl_n:
      press_extended(scan::end);
      break;
    case code::ctrl_b:
      press_extended(scan::ctrl_left);
      break;
    case code::ctrl_f:
      press_extended(scan::ctrl_right);
      break;
    case code::ctrl_e:
      press_extended(scan::ctrl_end);
      break;
    case code::escape:
    case code::ctrl_u:
      insert_ = false;
      text_.clear();
      position_ = 0;
      break;
    case code::ctrl_r:
      press_extended(scan::ins);
      break;
    case code::tab: {
      // Blanks up to the next position that is a multiple of 8, typed one by
      // one; at the length limit the first blank that does not fit beeps.
      const std::size_t target = (position_ / tab_width + 1) * tab_width;
      while (position_ < target) {
        const std::size_t was = position_;
        type(' ');
        if (position_ == was) break;
      }
      break;
    }
    case code::ctrl_t:
      console_.switch_function_key_legend();
      break;
    case code::ctrl_j:
      insert_ = false;
      break;
    case code::ctrl_c:
      break_entry();
    case 0:
    case code::ctrl_g:
    case code::ctrl_l:
    case code::ctrl_caret:
    case code::ctrl_underscore:
      console_.refuse_key();
      break;
    default:
      // Codes 1, 4, 15 to 17, 19, 22 to 26 and 32 to 255 are typed as glyphs.
      type(static_cast<char>(c));
      break;
  }
}

void LineEditor::press_extended(std::uint8_t s) {
  switch (s) {
    case scan::left:
      insert_ = false;
      if (position_ > 0) --position_;
      break;
    case scan::right:
      insert_ = false;
      if (position_ < text_.size())
        ++position_;
      else
        type(' ');
      break;
    case scan::home:
      insert_ = false;
      position_ = 0;
      break;
    case scan::end:
      insert_ = false;
      position_ = text_.size();
      break;
    case scan::ctrl_left: {
      insert_ = false;
      std::size_t p = position_;
      while (p > 0 && !is_word_char(text_[p - 1])) --p;
      while (p > 0 && is_word_char(text_[p - 1])) --p;
      position_ = p;
      break;
    }
    case scan::ctrl_right: {
      insert_ = false;
      std::size_t p = position_;
      while (p < text_.size() && is_word_char(text_[p])) ++p;
      while (p < text_.size() && !is_word_char(text_[p])) ++p;
      position_ = p;
      break;
    }
    case scan::ctrl_end:
      insert_ = false;
      text_.erase(position_);
      break;
    case scan::ins:
      insert_ = !insert_;
      break;
    case scan::del:
      if (position_ < text_.size()) text_.erase(position_, 1);
      break;
    case scan::f11:
    case scan::f12:
      break;
    default:
      if (s >= scan::f1 && s <= scan::f10) break;
      // Up and Down, PgUp, PgDn, Ctrl+Home and every other extended key.
      console_.refuse_key();
      break;
  }
}

LineEditor::Outcome LineEditor::press(KeyEntry key) {
  // Has to come first, since the branches below take whatever is not ordinary for an extended key.
  if (key.kind == KeyEntry::Kind::brk) break_entry();
  if (key.kind == KeyEntry::Kind::ordinary)
    press_ordinary(key.code);
  else
    press_extended(key.code);
  show_change();
  return entered_ ? Outcome::entered : Outcome::editing;
}

Text LineEditor::edit() {
  while (!entered_) {
    // The cursor shows while a key is awaited and is hidden before press(), so it is not seen
    // running over the cells being rewritten.
    console_.set_cursor_shape(insert_ ? CursorShape::lower_half : CursorShape::underline);
    const KeyEntry key = console_.next_entry();
    console_.set_cursor_shape(CursorShape::hidden);
    press(key);
  }
  return text_;
}

}  // namespace vx
