// SPDX-License-Identifier: MIT
/* The least a program on ncursesw does to show a screen: the cells of a
 * file, drawn in their colours, then one key awaited. terminal_pty starts it
 * beside the calculator to put the calculator's start-up in proportion.
 *
 *   bare_menu CELLS
 *
 * CELLS holds 25 lines: 80 pairs of hex digits (the terminal's foreground
 * and background colour numbers of each cell), a blank, then the 80 glyphs
 * in UTF-8. */
#define _XOPEN_SOURCE_EXTENDED 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

enum { rows = 25, columns = 80 };

static unsigned char colours[rows][columns];
static wchar_t text[rows][columns + 1];

static int read_cells(const char* path) {
  FILE* f = fopen(path, "r");
  if (f == NULL) return 0;
  char line[2048];
  for (int r = 0; r < rows; ++r) {
    if (fgets(line, sizeof line, f) == NULL) return 0;
    for (int c = 0; c < columns; ++c) {
      unsigned value = 0;
      if (sscanf(line + 2 * c, "%2x", &value) != 1) return 0;
      colours[r][c] = (unsigned char)value;
    }
    const char* glyphs = line + 2 * columns + 1;
    mbstate_t state = {0};
    if (mbsrtowcs(text[r], &glyphs, columns, &state) != columns) return 0;
  }
  fclose(f);
  return 1;
}

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  if (argc != 2 || !read_cells(argv[1])) {
    fputs("bare_menu: no cells\n", stderr);
    return 2;
  }
  initscr();
  raw();
  noecho();
  curs_set(0);
  start_color();
  short pair_of[256] = {0};
  short next_pair = 1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns;) {
      const unsigned char look = colours[r][c];
      int end = c + 1;
      while (end < columns && colours[r][end] == look) ++end;
      if (pair_of[look] == 0) {
        init_pair(next_pair, look >> 4, look & 15);
        pair_of[look] = next_pair++;
      }
      attr_set(A_NORMAL, pair_of[look], NULL);
      mvaddnwstr(r, c, &text[r][c], end - c);
      c = end;
    }
  }
  refresh();
  getch();
  endwin();
  return 0;
}
