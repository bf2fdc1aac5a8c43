// SPDX-License-Identifier: MIT
#include "windows/win32_console_host.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace vx {

// The translation is written against the console's own values.
static_assert(console_state::right_alt == RIGHT_ALT_PRESSED &&
              console_state::left_alt == LEFT_ALT_PRESSED &&
              console_state::right_ctrl == RIGHT_CTRL_PRESSED &&
              console_state::left_ctrl == LEFT_CTRL_PRESSED &&
              console_state::shift == SHIFT_PRESSED && console_state::enhanced_key == ENHANCED_KEY);
static_assert(virtual_key::cancel == VK_CANCEL && virtual_key::shift == VK_SHIFT &&
              virtual_key::control == VK_CONTROL && virtual_key::menu == VK_MENU);
// Glyphs are cast between the two types in both directions, which keeps every value only if they
// are the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

// --- The control handler ------------------------------------------------------
//
// The console calls it on a thread of its own; it leaves the keys where the
// program's thread finds them and wakes that thread.

struct Signals {
  // Guards `kinds`, which two threads use. `wake` is set before the handler is registered and
  // closed after it is removed, so it needs no lock.
  std::mutex lock;
  std::vector<HostEvent::Kind> kinds;
  HANDLE wake = nullptr;
};

// A control handler gets no pointer of the caller's, so what it shares has to be global.
Signals signals;

// What the handler gives back when the console ends the program (its window
// closed, the user logging off): the user's buffer shown and the keyboard as
// it was, for whatever else shares the console.
struct LastResort {
  std::atomic<HANDLE> user_buffer{nullptr};
  HANDLE input = nullptr;
  DWORD input_mode = 0;
};

LastResort last_resort;

BOOL WINAPI on_control(DWORD type) {
  HostEvent::Kind kind;
  if (type == CTRL_C_EVENT) {
    kind = HostEvent::Kind::ctrl_c;
  } else if (type == CTRL_BREAK_EVENT) {
    kind = HostEvent::Kind::ctrl_break;
  } else {
    if (const HANDLE user = last_resort.user_buffer.exchange(nullptr)) {
      SetConsoleActiveScreenBuffer(user);
      SetConsoleMode(last_resort.input, last_resort.input_mode);
    }
    return FALSE;  // the program ends
  }
  {
    std::lock_guard<std::mutex> guard(signals.lock);
    signals.kinds.push_back(kind);
  }
  SetEvent(signals.wake);
  return TRUE;
}

HANDLE handle(void* h) {
  return static_cast<HANDLE>(h);
}

// Console coordinates are 16-bit: negative values become 0 and large ones 32767 instead of
// wrapping round.
SHORT to_short(int n) {
  return static_cast<SHORT>(std::clamp(n, 0, 0x7FFF));
}

std::vector<CHAR_INFO> char_infos(const std::vector<HostCell>& cells) {
  std::vector<CHAR_INFO> out(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].glyph);
    out[i].Attributes = cells[i].attributes;
  }
  return out;
}

// `source_width` is the length of a row in `cells` and may exceed `width`. Writing 60 columns from
// rows of 80 takes the first 60 of each and skips 20.
void write_rect(HANDLE buffer, int left, int top, int width, int height,
                const std::vector<CHAR_INFO>& cells, int source_width) {
  if (width <= 0 || height <= 0) return;
  SMALL_RECT rect{to_short(left), to_short(top), to_short(left + width - 1),
                  to_short(top + height - 1)};
  WriteConsoleOutputW(buffer, cells.data(), COORD{to_short(source_width), to_short(height)},
                      COORD{0, 0}, &rect);
}

// The count runs on from row to row, so one call can blank a whole buffer. The cursor stays where
// it is.
void blank(HANDLE buffer, COORD from, DWORD count, WORD attributes) {
  DWORD written = 0;
  FillConsoleOutputCharacterW(buffer, L' ', count, from, &written);
  FillConsoleOutputAttribute(buffer, attributes, count, from, &written);
}

}  // namespace

std::optional<std::string> console_problem() {
  DWORD mode = 0;
  // `GetConsoleMode` fails on a handle that is no console, such as a file or a pipe, and so finds
  // redirected input or output.
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ||
      !GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
    return std::string("standard input and output must be a console");
  return std::nullopt;
}

struct Win32ConsoleHost::Found {
  bool have_info = false;
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  bool have_cursor = false;
  CONSOLE_CURSOR_INFO cursor{};
  bool have_mode = false;
  DWORD output_mode = 0;
};

Win32ConsoleHost::Win32ConsoleHost() : found_(std::make_unique<Found>()) {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  std_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  // The console's own name for the buffer shown now, which is the user's.
  const HANDLE conout =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  own_user_handle_ = conout != INVALID_HANDLE_VALUE;
  user_buffer_ = own_user_handle_ ? conout : std_output_;
  DWORD mode = 0;
  GetConsoleMode(handle(input_), &mode);
  input_mode_ = mode;
  Found& found = *found_;
  found.info.cbSize = sizeof found.info;
  found.have_info = GetConsoleScreenBufferInfoEx(handle(user_buffer_), &found.info) != FALSE;
  if (found.have_info) user_attributes_ = found.info.wAttributes;
  found.have_cursor = GetConsoleCursorInfo(handle(user_buffer_), &found.cursor) != FALSE;
  found.have_mode = GetConsoleMode(handle(user_buffer_), &found.output_mode) != FALSE;

  signals.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  last_resort.input = handle(input_);
  last_resort.input_mode = input_mode_;
  last_resort.user_buffer = handle(user_buffer_);
  SetConsoleCtrlHandler(on_control, TRUE);
  // Ctrl+C as a key, sizes reported, no line editing or echo; quick edit
  // stays as the user has it.
  SetConsoleMode(handle(input_), ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                                     (input_mode_ & ENABLE_QUICK_EDIT_MODE));

  save_user_window();
  buffer_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  // Hidden before the buffer shows, so that no frame shows a cursor.
  CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(handle(buffer_), &hidden);
  SetConsoleActiveScreenBuffer(handle(buffer_));
  std_output_follows_ = follows_shown(std_output_);
  user_buffer_lost_ = std_output_follows_ && (!own_user_handle_ || follows_shown(user_buffer_));
  schedule_cursor_again();
}

void Win32ConsoleHost::schedule_cursor_again() {
  // Seen only with the consoles whose standard output follows the shown
  // buffer; elsewhere the buffer's own cursor is what shows.
  if (!std_output_follows_) return;
  const Micros t = now();
  cursor_again_ = {t + 50'000, t + 250'000, t + 1'000'000};
}

void Win32ConsoleHost::set_cursor_again_when_due() {
  const Micros t = now();
  bool due = false;
  while (!cursor_again_.empty() && cursor_again_.front() <= t) {
    cursor_again_.erase(cursor_again_.begin());
    due = true;
  }
  if (!due) return;
  // The other state first, so that the console sees a change.
  const bool visible = cursor_.height_percent > 0;
  CONSOLE_CURSOR_INFO other{25, !visible};
  SetConsoleCursorInfo(handle(buffer_), &other);
  set_cursor(cursor_.column, cursor_.row, cursor_.height_percent);
}

void Win32ConsoleHost::save_user_window() {
  const HANDLE out = handle(user_buffer_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // On each early return `user_window_` keeps its empty cells, by which `write_back_user_window`
  // knows that there is nothing to write.
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const SMALL_RECT& w = info.srWindow;
  UserWindow saved;
  // The window's edges are inclusive: left 0 and right 79 are 80 columns. The cursor is kept
  // relative to the window, since the rows are later written back from the buffer's origin.
  saved.columns = w.Right - w.Left + 1;
  saved.rows = w.Bottom - w.Top + 1;
  saved.cursor_column = info.dwCursorPosition.X - w.Left;
  saved.cursor_row = info.dwCursorPosition.Y - w.Top;
  if (saved.columns <= 0 || saved.rows <= 0) return;
  std::vector<CHAR_INFO> data(static_cast<std::size_t>(saved.columns * saved.rows));
  SMALL_RECT from = w;
  if (!ReadConsoleOutputW(out, data.data(), COORD{to_short(saved.columns), to_short(saved.rows)},
                          COORD{0, 0}, &from))
    return;
  for (const CHAR_INFO& c : data)
    saved.cells.push_back({static_cast<char16_t>(c.Char.UnicodeChar), c.Attributes});
  user_window_ = std::move(saved);
}

bool Win32ConsoleHost::follows_shown(void* output) {
  // A mark in the program's buffer that the user's buffer cannot hold there
  // now: read back through the other handle, it tells which buffer that is.
  const HANDLE out = handle(output);
  WCHAR before = L' ';
  DWORD count = 0;
  if (!ReadConsoleOutputCharacterW(out, &before, 1, COORD{0, 0}, &count) || count != 1)
    return false;
  const WCHAR mark = before == L'#' ? L'*' : L'#';
  WriteConsoleOutputCharacterW(handle(buffer_), &mark, 1, COORD{0, 0}, &count);
  WCHAR seen = L' ';
  const bool follows =
      ReadConsoleOutputCharacterW(out, &seen, 1, COORD{0, 0}, &count) && count == 1 && seen == mark;
  const WCHAR blank = L' ';
  WriteConsoleOutputCharacterW(handle(buffer_), &blank, 1, COORD{0, 0}, &count);
  return follows;
}

void Win32ConsoleHost::write_back_user_window() {
  const UserWindow& saved = user_window_;
  const HANDLE out = handle(user_buffer_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (saved.cells.empty() || !GetConsoleScreenBufferInfo(out, &info)) return;
  blank(out, COORD{0, 0}, static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
        user_attributes_);
  // The buffer may have become smaller since the window was saved: what no longer fits is cut off
  // at the right and the bottom, while the saved width stays the length of a source row.
  write_rect(out, 0, 0, std::min<int>(saved.columns, info.dwSize.X),
             std::min<int>(saved.rows, info.dwSize.Y), char_infos(saved.cells), saved.columns);
  SetConsoleCursorPosition(out, COORD{to_short(saved.cursor_column), to_short(saved.cursor_row)});
}

Win32ConsoleHost::~Win32ConsoleHost() {
  restore();
  SetConsoleCtrlHandler(on_control, FALSE);
  if (signals.wake) CloseHandle(signals.wake);
  signals.wake = nullptr;
  if (own_user_handle_) CloseHandle(handle(user_buffer_));
}

void Win32ConsoleHost::restore() {
  if (restored_) return;
  restored_ = true;
  last_resort.user_buffer = nullptr;
  SetConsoleActiveScreenBuffer(handle(user_buffer_));
  SetConsoleMode(handle(input_), input_mode_);
  FlushConsoleInputBuffer(handle(input_));  // keys typed at the program are not the shell's
  if (buffer_) CloseHandle(handle(buffer_));
  buffer_ = nullptr;
  put_back_found();
}

void Win32ConsoleHost::put_back_found() {
  const Found& found = *found_;
  const HANDLE out = handle(user_buffer_);
  if (user_buffer_lost_ && found.have_info) {
    // The program's buffer stands in for the user's: it gets the user's
    // size (and so its scroll-back), window and colours.
    CONSOLE_SCREEN_BUFFER_INFOEX info = found.info;
    SetConsoleScreenBufferInfoEx(out, &info);
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if (GetConsoleScreenBufferInfo(out, &now)) {
      const SMALL_RECT& w = found.info.srWindow;
      const SHORT width = static_cast<SHORT>(w.Right - w.Left + 1);
      const SHORT height = static_cast<SHORT>(w.Bottom - w.Top + 1);
      // The buffer first where it grows, the window first where it shrinks:
      // a window never stands outside its buffer.
      SetConsoleScreenBufferSize(out, COORD{std::max(found.info.dwSize.X, now.dwSize.X),
                                            std::max(found.info.dwSize.Y, now.dwSize.Y)});
      SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
      SetConsoleWindowInfo(out, TRUE, &window);
      SetConsoleScreenBufferSize(out, found.info.dwSize);
    }
  }
  if (found.have_mode) SetConsoleMode(out, found.output_mode);
  if (found.have_cursor) {
    // The other state first: a console drawn on a terminal sends the
    // cursor's state only when it changes.
    CONSOLE_CURSOR_INFO other = found.cursor;
    other.bVisible = !found.cursor.bVisible;
    SetConsoleCursorInfo(out, &other);
    SetConsoleCursorInfo(out, &found.cursor);
  }
}

// --- The program's buffer -------------------------------------------------------

HostSize Win32ConsoleHost::window_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // Where the console does not answer, the PC's full screen is assumed.
  if (!GetConsoleScreenBufferInfo(handle(buffer_), &info)) return {80, 25};
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  // Asking for the size also makes the buffer fit. With a window of 100 by 30 on a buffer of 120
  // by 30, the buffer shrinks to 100 columns; nothing is touched when they already agree.
  if (info.dwSize.X != width || info.dwSize.Y != height || info.srWindow.Left != 0 ||
      info.srWindow.Top != 0) {
    // The window first to the top-left corner, then the buffer down to it.
    SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    // TRUE means absolute coordinates. The order matters because Windows refuses a buffer smaller
    // than its window.
    SetConsoleWindowInfo(handle(buffer_), TRUE, &window);
    SetConsoleScreenBufferSize(handle(buffer_), COORD{width, height});
    schedule_cursor_again();
  }
  return {width, height};
}

void Win32ConsoleHost::clear() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handle(buffer_), &info)) return;
  // The whole buffer in the user's colours, not the PC's; cells drawn afterwards bring their own
  // attributes.
  blank(handle(buffer_), COORD{0, 0},
        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), user_attributes_);
}

void Win32ConsoleHost::write(int left, int top, int width, int height,
                             const std::vector<HostCell>& cells) {
  write_rect(handle(buffer_), left, top, width, height, char_infos(cells), width);
}

void Win32ConsoleHost::write_notice(const std::string& text) {
  const std::wstring wide(text.begin(), text.end());  // the notice is ASCII
  DWORD written = 0;
  // Writes characters without attributes, so the text takes the colours already in those cells,
  // which the device's `clear` has just set.
  WriteConsoleOutputCharacterW(handle(buffer_), wide.data(), static_cast<DWORD>(wide.size()),
                               COORD{0, 0}, &written);
}

void Win32ConsoleHost::set_cursor(int column, int row, int height_percent) {
  // Remembered for `set_cursor_again_when_due`, which sets the same cursor again later.
  cursor_ = {column, row, height_percent};
  // The size must lie between 1 and 100 even for a hidden cursor, so 0 is sent as 25 with
  // visibility off.
  CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(height_percent > 0 ? height_percent : 25),
                             height_percent > 0};
  SetConsoleCursorInfo(handle(buffer_), &cursor);
  SetConsoleCursorPosition(handle(buffer_), COORD{to_short(column), to_short(row)});
}

void Win32ConsoleHost::bell() {
  // The console's own bell: the user's sound for it.
  DWORD written = 0;
  WriteConsoleW(handle(buffer_), L"\a", 1, &written, nullptr);
}

// --- Input ------------------------------------------------------------------------

std::vector<HostEvent> Win32ConsoleHost::take_events() {
  std::vector<HostEvent> events;
  DWORD count = 0;
  // Each read is a round trip to the console: a paste comes in large reads.
  constexpr DWORD per_read = 4096;
  static std::vector<INPUT_RECORD> records(per_read);
  while (GetNumberOfConsoleInputEvents(handle(input_), &count) && count > 0) {
    DWORD got = 0;
    if (!ReadConsoleInputW(handle(input_), records.data(), per_read, &got) || got == 0) break;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        HostEvent e;
        e.kind = HostEvent::Kind::key;
        e.key = ConsoleKeyRecord{k.bKeyDown != FALSE,
                                 k.wRepeatCount,
                                 k.wVirtualKeyCode,
                                 k.wVirtualScanCode,
                                 static_cast<char16_t>(k.uChar.UnicodeChar),
                                 k.dwControlKeyState};
        events.push_back(e);
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        events.push_back(HostEvent{HostEvent::Kind::resized});
      } else if (r.EventType == FOCUS_EVENT && !r.Event.FocusEvent.bSetFocus) {
        events.push_back(HostEvent{HostEvent::Kind::focus_lost});
      }
    }
  }
  std::lock_guard<std::mutex> guard(signals.lock);
  for (HostEvent::Kind kind : signals.kinds) events.push_back(HostEvent{kind});
  signals.kinds.clear();
  return events;
}

std::vector<HostEvent> Win32ConsoleHost::wait_events(std::optional<Micros> timeout) {
  set_cursor_again_when_due();
  std::vector<HostEvent> events = take_events();
  if (!events.empty()) return events;
  // A wait ends early, with nothing, at the next moment for the cursor.
  if (!cursor_again_.empty()) {
    const Micros until_cursor = std::max<Micros>(cursor_again_.front() - now(), 0);
    if (!timeout || until_cursor < *timeout) timeout = until_cursor;
  }
  DWORD millis = INFINITE;
  if (timeout)
    millis = static_cast<DWORD>(std::clamp<Micros>((*timeout + 999) / 1000, 0, 0x7FFFFFFF));
  const HANDLE waits[2] = {handle(input_), signals.wake};
  WaitForMultipleObjects(2, waits, FALSE, millis);
  return take_events();
}

Micros Win32ConsoleHost::now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Win32ConsoleHost::sleep(Micros length) {
  if (length > 0) Sleep(static_cast<DWORD>((length + 999) / 1000));
}

// --- The end ------------------------------------------------------------------------

void Win32ConsoleHost::hand_back(const std::vector<HostCell>& cells, int columns, int rows,
                                 int last_row_length) {
  restore();
  // Where the user's buffer was lost, the program's last screen would stand
  // in it once already, and the last rows below it again.
  if (user_buffer_lost_) write_back_user_window();
  const HANDLE out = handle(user_buffer_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info) || rows <= 0) return;
  const int width = info.dwSize.X;
  const int height = info.dwSize.Y;
  rows = std::min(rows, height);
  // Below what the user's buffer held, on a fresh row; the buffer moves up
  // when it has too few rows left.
  int top = info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0);
  if (top + rows > height) {
    const int lift = top + rows - height;
    SMALL_RECT moved{0, to_short(lift), to_short(width - 1), to_short(height - 1)};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = user_attributes_;
    ScrollConsoleScreenBufferW(out, &moved, nullptr, COORD{0, 0}, &fill);
    top -= lift;
  }
  blank(out, COORD{0, to_short(top)}, static_cast<DWORD>(width) * static_cast<DWORD>(rows),
        user_attributes_);
  const std::vector<CHAR_INFO> data = char_infos(cells);
  const int shown = std::min(columns, width);
  const std::size_t skipped =
      static_cast<std::size_t>(static_cast<int>(cells.size()) / columns - rows) *
      static_cast<std::size_t>(columns);
  const std::vector<CHAR_INFO> kept(data.begin() + static_cast<std::ptrdiff_t>(skipped),
                                    data.end());
  write_rect(out, 0, top, shown, rows - 1, kept, columns);
  const std::vector<CHAR_INFO> last(kept.end() - columns, kept.end());
  write_rect(out, 0, top + rows - 1, std::min(last_row_length, shown), 1, last, columns);
  SetConsoleCursorPosition(
      out, COORD{to_short(std::min(last_row_length, width - 1)), to_short(top + rows - 1)});
}

}  // namespace vx
