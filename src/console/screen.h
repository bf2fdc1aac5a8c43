// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace vx {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
// New lines move the cursor within rows 1 to 24 and only these rows scroll;
// row 25 lies outside the text window.
inline constexpr int window_last_row = 24;

// One character cell: a code page 437 code and its colours.
struct Cell {
  std::uint8_t code = 32;
  std::uint8_t fg = 7;  // 0 to 15
  std::uint8_t bg = 0;  // 0 to 7
  bool blink = false;

  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

// The 25 by 80 cells; rows and columns count from 1.
class ScreenCells {
 public:
  Cell& at(int row, int column) { return cells_[index(row, column)]; }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }

  friend bool operator==(const ScreenCells&, const ScreenCells&) = default;

 private:
  static constexpr std::size_t index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * screen_columns + (column - 1));
  }
  std::array<Cell, screen_rows * screen_columns> cells_{};
};

enum class CursorShape : std::uint8_t {
  hidden,
  underline,   // a line entry waits in overwrite mode
  lower_half,  // a line entry waits in insert mode
};

// Where the cursor shows and how. A display gets `column` 1 to 80: a cursor
// standing behind a full row (column 81, the wrap pending) shows in column 80.
// The Console's own view of it (`Console::held_cursor`) keeps the 81.
struct CursorView {
  int row = 1;
  int column = 1;
  CursorShape shape = CursorShape::hidden;

  friend constexpr bool operator==(const CursorView&, const CursorView&) = default;
};

}  // namespace vx
