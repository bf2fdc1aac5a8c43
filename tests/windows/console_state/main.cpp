// What a console holds that a program can leave changed, written as lines of
// "name value" to a file, so that two moments of one console can be compared:
//
//   console_state FILE          the state of the console this runs in
//   console_state FILE LINES    first LINES lines of a listing, then the
//                               state, and whether the listing's first line
//                               can still be scrolled back to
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: console_state FILE [LINES]\n");
    return 2;
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const long listing = argc > 2 ? std::atol(argv[2]) : 0;
  std::wstring first_line;
  for (long i = 0; i < listing; ++i) {
    const std::wstring text = L"listing line " + std::to_wstring(i + 1) + L"\r\n";
    if (i == 0) first_line = text.substr(0, text.size() - 2);
    DWORD written = 0;
    WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  std::FILE* file = std::fopen(argv[1], "w");
  if (!file) return 1;
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(out, &info)) {
    std::fprintf(file, "no_console 1\n");
    std::fclose(file);
    return 1;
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

  if (listing > 0) {
    // The listing's first line is in the buffer, above the window: the user
    // can scroll back to it.
    bool found = false;
    for (SHORT row = 0; row < info.srWindow.Top && !found; ++row) {
      std::wstring text(first_line.size(), L' ');
      DWORD got = 0;
      ReadConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(text.size()), COORD{0, row},
                                  &got);
      found = got == text.size() && text == first_line;
    }
    line(file, "listing_start_above_window", found ? 1 : 0);
  }
  std::fclose(file);
  return 0;
}
