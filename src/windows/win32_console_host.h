// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "windows/console_host.h"

namespace vx {

// Why this process cannot run in its console (standard input or output not
// a console), or none.
std::optional<std::string> console_problem();

// The console host on the Windows console API. Only one exists at a time: it
// owns the console's modes and its control handler while the program runs.
class Win32ConsoleHost : public ConsoleHost {
 public:
  Win32ConsoleHost();
  ~Win32ConsoleHost() override;

  Win32ConsoleHost(const Win32ConsoleHost&) = delete;
  Win32ConsoleHost& operator=(const Win32ConsoleHost&) = delete;

  HostSize window_size() override;
  void clear() override;
  void write(int left, int top, int width, int height, const std::vector<HostCell>& cells) override;
  void write_notice(const std::string& text) override;
  void set_cursor(int column, int row, int height_percent) override;
  void bell() override;
  std::vector<HostEvent> take_events() override;
  std::vector<HostEvent> wait_events(std::optional<Micros> timeout) override;
  Micros now() override;
  void sleep(Micros length) override;
  void hand_back(const std::vector<HostCell>& cells, int columns, int rows,
                 int last_row_length) override;

 private:
  void restore();

  // Handles kept opaque here, so that users of the class need no system
  // headers.
  void* input_ = nullptr;
  void* std_output_ = nullptr;
  // The buffer shown when the program started, by a handle of its own: some
  // consoles hand the program a standard output that follows whichever
  // buffer is shown, and through it the user's buffer could not be shown
  // again.
  void* user_buffer_ = nullptr;
  bool own_user_handle_ = false;
  void* buffer_ = nullptr;
  unsigned long input_mode_ = 0;
  std::uint16_t user_attributes_ = 0x07;
  bool restored_ = false;

  // Everything of the user's buffer the program could leave changed: its
  // size, window, colours, cursor and modes, given back at the end.
  struct Found;
  std::unique_ptr<Found> found_;
  void put_back_found();

  // Where even that handle followed the shown buffer, the user's buffer is
  // lost once the program's is shown. What the user's window showed is kept
  // to be written back.
  struct UserWindow {
    int columns = 0, rows = 0;
    int cursor_column = 0, cursor_row = 0;  // within the window
    std::vector<HostCell> cells;
  };
  UserWindow user_window_;

  // Some console windows show a cursor of their own for a while after the
  // shown buffer's size or the window's layout changed, whatever the buffer's
  // cursor is, until that cursor changes. The cursor is set again, as a
  // change, at a few moments after each such change.
  struct CursorState {
    int column = 0, row = 0, height_percent = 0;
  };
  CursorState cursor_;
  std::vector<Micros> cursor_again_;  // the moments still to come
  void schedule_cursor_again();
  void set_cursor_again_when_due();
  bool std_output_follows_ = false;
  bool user_buffer_lost_ = false;
  void save_user_window();
  bool follows_shown(void* output);
  void write_back_user_window();
};

}  // namespace vx
