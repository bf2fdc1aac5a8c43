#include "terminal/screen_view.h"

#include "console/palette.h"

namespace vx {

ColourDepth colour_depth(int colours, bool direct_flag) {
  if (direct_flag || colours >= 0x1000000) return ColourDepth::direct;
  if (colours >= 16) return ColourDepth::sixteen;
  if (colours >= 8) return ColourDepth::eight;
  return ColourDepth::none;
}

int terminal_colour(int pc_colour) {
  // The PC numbers blue as 1 and red as 4; terminals the other way round.
  static constexpr int order[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return order[pc_colour & 15];
}

std::uint32_t pc_rgb(int pc_colour) {
  return pc_palette[static_cast<std::size_t>(pc_colour & 15)];
}

namespace {

bool row_25_holds_something(const ScreenCells& cells, const CursorView& cursor) {
  if (cursor.row == screen_rows) return true;
  for (int c = 1; c <= screen_columns; ++c) {
    const int code = cells.at(screen_rows, c).code;
    if (code != 0 && code != 32 && code != 255) return true;
  }
  return false;
}

}  // namespace

ScreenView view_for(TerminalSize size, const ScreenCells& cells, const CursorView& cursor) {
  if (size.columns < least_size.columns || size.rows < least_size.rows) return {false, 1, 0};
  if (size.rows >= screen_rows) return {true, 1, screen_rows};
  if (row_25_holds_something(cells, cursor)) return {true, 2, screen_rows};
  return {true, 1, window_last_row};
}

std::string size_notice(TerminalSize size) {
  return "VoltAmperix needs a terminal of " + std::to_string(least_size.columns) + "x" +
         std::to_string(least_size.rows) + "; this one is " + std::to_string(size.columns) + "x" +
         std::to_string(size.rows) + ".";
}

}  // namespace vx
