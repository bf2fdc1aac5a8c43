// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/device.h"
#include "console/palette.h"
#include "console/window_rows.h"
#include "terminal/input_decoder.h"
#include "terminal/keyboard_protocol.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_colours.h"

namespace vx {

// The terminal went away (a hang-up, the end of input) while the program
// read it; the device has handed back what it could.
struct TerminalLost {};

// The Console's machine on a real terminal: the cells drawn with ncursesw at
// the top-left, keys read raw and decoded, the PC timer on a monotonic clock.
// Only one exists at a time: it owns the terminal and the signals that
// concern it.
class TerminalDevice : public Device {
 public:
  TerminalDevice();
  ~TerminalDevice() override;

  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void show(const ScreenCells& cells, const CursorView& cursor) override;
  std::optional<KeyPress> typed_ahead() override;
  std::optional<KeyPress> wait_press(std::optional<Ticks> deadline) override;
  Ticks now() override;
  void pause(Ticks ticks) override;
  void bell() override;
  void finish() override;

 private:
  using Clock = std::chrono::steady_clock;

  // Everything the constructor does to the terminal, with the signals held
  // off until the terminal is claimed.
  void set_up();
  Micros micros_now() const;
  // Reads what the terminal and the signals have delivered, waiting at most
  // `timeout` (none: without limit) for the first of it.
  void absorb(std::optional<Micros> timeout);
  void handle_signals();
  void adopt_character_set();
  void queue_decoded(const std::vector<Keystroke>& keys);
  void fit_to_terminal();
  void draw();
  void blank_everything();
  int pair_for(int fg, int bg);
  void set_working_colours(int fg, int bg);
  void set_cursor_look(CursorShape shape);
  std::string final_frame() const;
  [[noreturn]] void lost();
  // Asks once whether the terminal speaks the kitty keyboard protocol; where
  // its answer says so, has it report every key as an escape code.
  void ask_about_keyboard();
  // Hands the replies the decoder found to the keyboard question.
  void settle_keyboard_question();

  Clock::time_point start_;
  int in_fd_ = STDIN_FILENO;
  int out_fd_ = STDOUT_FILENO;
  int wake_fd_ = -1;  // readable when a signal has come
  InputDecoder decoder_;
  bool asked_ = false;
  std::optional<KeyboardQuestion> question_;  // while its answer is awaited
  std::deque<KeyPress> pending_;
  ColourDepth depth_ = ColourDepth::none;
  bool cache_pairs_ = true;
  int pairs_[16][8] = {};
  int plain_pair_ = 0;
  // The colours of pair 0: at first the program's working colours, yellow on
  // blue; then those of the line entry last seen.
  int working_fg_ = colour::yellow;
  int working_bg_ = colour::blue;
  ScreenCells frame_{};
  CursorView cursor_{};
  bool have_frame_ = false;
  bool notice_shown_ = false;
  CursorShape look_ = CursorShape::hidden;  // what the terminal shows
  bool shape_sent_ = false;
  bool finished_ = false;
  std::string underline_shape_, block_shape_;
  std::array<GlyphForm, 256> forms_{};
  std::array<std::string, 256> glyph_bytes_{};
  LocaleInput locale_input_{true};
};

}  // namespace vx
