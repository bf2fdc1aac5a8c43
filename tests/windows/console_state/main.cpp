// SPDX-License-Identifier: MIT
// What a console holds that a program can leave changed, written as lines of
// "name value" to a file, so that two moments of one console can be compared.
//
//   console_state DIR PROGRAM
//
// stands in for the user's shell: it writes DIR/before.txt, runs PROGRAM in
// its console and waits for it, writes DIR/after.txt, then a listing of 200
// lines and DIR/listing.txt, which also says whether the listing's first line
// can still be scrolled back to; then DIR/done.txt, and it ends at the next
// key. Ctrl+C and Ctrl+Break are the program's: this one outlives them, as a
// shell does.
//
// The cursor's place is left out: it moves with every line the shell writes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void line(std::FILE* out, const char* name, long long value) {
  std::fprintf(out, "%s %lld\n", name, value);
}

BOOL WINAPI outlive(DWORD type) {
  return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

bool record(const std::string& path, const std::wstring& listed_first_line) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(out, &info)) {
    std::fprintf(file, "no_console 1\n");
    std::fclose(file);
    return false;
  }
  line(file, "buffer_columns", info.dwSize.X);
  line(file, "buffer_rows", info.dwSize.Y);
  line(file, "window_columns", info.srWindow.Right - info.srWindow.Left + 1);
  line(file, "window_rows", info.srWindow.Bottom - info.srWindow.Top + 1);
  line(file, "largest_window_columns", info.dwMaximumWindowSize.X);
  line(file, "largest_window_rows", info.dwMaximumWindowSize.Y);
  line(file, "attributes", info.wAttributes);
  line(file, "popup_attributes", info.wPopupAttributes);
  for (int i = 0; i < 16; ++i) {
    const std::string name = "colour_" + std::to_string(i);
    line(file, name.c_str(), static_cast<long long>(info.ColorTable[i]));
  }
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(out, &cursor)) {
    line(file, "cursor_size", cursor.dwSize);
    line(file, "cursor_visible", cursor.bVisible ? 1 : 0);
  }
  DWORD mode = 0;
  if (GetConsoleMode(in, &mode)) line(file, "input_mode", mode);
  if (GetConsoleMode(out, &mode)) line(file, "output_mode", mode);

  if (!listed_first_line.empty()) {
    // The listing's first line is in the buffer, above the window: the user
    // can scroll back to it.
    bool found = false;
    for (SHORT row = 0; row < info.srWindow.Top && !found; ++row) {
      std::wstring text(listed_first_line.size(), L' ');
      DWORD got = 0;
      ReadConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(text.size()), COORD{0, row},
                                  &got);
      found = got == text.size() && text == listed_first_line;
    }
    line(file, "listing_start_above_window", found ? 1 : 0);
  }
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_state DIR PROGRAM\n");
    return 2;
  }
  const std::string dir = argv[1];
  SetConsoleCtrlHandler(outlive, TRUE);
  if (!record(dir + "/before.txt", L"")) return 1;

  std::string command = std::string("\"") + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return 1;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  record(dir + "/after.txt", L"");

  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::wstring first_line;
  for (int i = 0; i < 200; ++i) {
    const std::wstring text = L"listing line " + std::to_wstring(i + 1) + L"\r\n";
    if (i == 0) first_line = text.substr(0, text.size() - 2);
    DWORD written = 0;
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  record(dir + "/listing.txt", first_line);
  if (std::FILE* done = std::fopen((dir + "/done.txt").c_str(), "w")) {
    std::fputs("done\n", done);
    std::fclose(done);
  }

  // The console stays until a key, for the terminal's state to be looked at.
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(in);
  for (;;) {
    INPUT_RECORD r{};
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &r, 1, &got) || got == 0) break;
    if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) break;
  }
  return 0;
}
