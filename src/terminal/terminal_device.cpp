// SPDX-License-Identifier: MIT
#include "terminal/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <vector>

#include "console/cp437.h"
#include "console/pc_timer.h"
#include "terminal/final_frame.h"
#include "terminal/keyboard_protocol.h"
#include "terminal/padding.h"
#include "terminal/terminal_signals.h"
#include "terminal/terminfo.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace vx {

// --- Setting up -------------------------------------------------------------

TerminalDevice::TerminalDevice() : start_(Clock::now()) {
  // Handlers of our own before the library starts, so that it sets none.
  // From here until the terminal is claimed at the end of set_up, every
  // signal waits: a handler then finds all it has to undo, never a terminal
  // half set up and nothing recorded.
  wake_fd_ = terminal_signals::install(in_fd_, out_fd_);
  if (wake_fd_ < 0) throw std::runtime_error("no pipe");
  try {
    set_up();
  } catch (...) {
    terminal_signals::abandon();
    throw;
  }
}

void TerminalDevice::set_up() {
  if (newterm(nullptr, stdout, stdin) == nullptr) throw std::runtime_error("no terminal");
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Pending keys must not hold back an update: the screen is always on the
  // terminal before the program waits.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
  curs_set(0);
  termios program{};
  {
    termios& t = program;
    ::tcgetattr(out_fd_, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(out_fd_, TCSADRAIN, &t);
    def_prog_mode();
  }

  if (has_colors()) {
    start_color();
    depth_ = colour_depth(COLORS, tigetflag("RGB") > 0);
    set_working_colours(working_fg_, working_bg_);
    // Around the screen and under the size notice: the terminal's own colours.
    plain_pair_ = alloc_pair(-1, -1);
    if (plain_pair_ < 0) plain_pair_ = 0;
    // With room for every combination the pairs are made once and kept;
    // otherwise the library lends them out and takes back the oldest.
    const int needed = depth_ == ColourDepth::eight ? 64 : 128;
    cache_pairs_ = COLOR_PAIRS > needed + 1;
  }

  blank_everything();
  decoder_ = InputDecoder(terminfo_keys());
  adopt_character_set();

  const std::string term = termname() ? termname() : "";
  std::string shape_reset;
  if (const char* ss = terminfo_string("Ss")) {
    // Blinking, like the PC's cursor.
    underline_shape_ = terminfo_output(tiparm(ss, 3));
    block_shape_ = terminfo_output(tiparm(ss, 1));
    // Not `Se`, which many entries give as a steady block: shape 0 is the
    // one the user set the terminal to.
    shape_reset = without_padding(tiparm(ss, 0));
  } else if (term.rfind("linux", 0) == 0) {
    underline_shape_ = "\x1b[?2c";
    block_shape_ = "\x1b[?4c";  // the lower half of the cell
    shape_reset = "\x1b[?0c";   // the console's own default
  }

  // CAN first: a signal may come in the middle of a sequence, which it ends.
  std::string leave(1, '\x18');
  leave += without_padding(terminfo_text("sgr0") + terminfo_text("cnorm") + terminfo_text("rmkx") +
                           terminfo_text("rmcup"));
  const std::string enter =
      without_padding(terminfo_text("smcup") + terminfo_text("smkx") + terminfo_text("civis"));
  terminal_signals::claim(program, leave, enter, shape_reset);
}

TerminalDevice::~TerminalDevice() {
  terminal_signals::hand_back();
  terminal_signals::uninstall();
}

// In a locale other than UTF-8 the glyphs are drawn with what the locale and
// the terminal have, and typed keys come in the locale's character set.
void TerminalDevice::adopt_character_set() {
  forms_ = terminal_glyph_forms();
  glyph_bytes_ = terminal_glyph_bytes(forms_);
  locale_input_ = LocaleInput(locale_is_utf8());
}

// --- Time -------------------------------------------------------------------

Micros TerminalDevice::micros_now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
}

Ticks TerminalDevice::now() {
  return ticks_after(micros_now() * 1000);
}

void TerminalDevice::pause(Ticks ticks) {
  if (ticks <= 0) return;
  const auto length = std::chrono::nanoseconds(nanos_for_ticks(ticks));
  const auto until = Clock::now() + length;
  while (Clock::now() < until) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    timespec ts{static_cast<time_t>(left.count() / 1'000'000'000),
                static_cast<long>(left.count() % 1'000'000'000)};
    ::nanosleep(&ts, nullptr);
  }
}

void TerminalDevice::bell() {
  beep();
}

// --- Keys -------------------------------------------------------------------

void TerminalDevice::lost() {
  terminal_signals::hand_back();
  throw TerminalLost{};
}

void TerminalDevice::queue_decoded(const std::vector<Keystroke>& keys) {
  // Characters the code page lacks that came in one read (a paste) share
  // one bell.
  bool rang = false;
  for (const Keystroke& key : keys) {
    if (key.refused && !rang) {
      bell();
      rang = true;
    }
    pending_.push_back(key.press);
  }
}

void TerminalDevice::handle_signals() {
  char reasons[64];
  bool resize = false, repaint = false;
  for (;;) {
    const ssize_t n = ::read(wake_fd_, reasons, sizeof reasons);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (reasons[i] == terminal_signals::resized) resize = true;
      if (reasons[i] == terminal_signals::to_repaint) repaint = resize = true;
      if (reasons[i] == terminal_signals::interrupted)
        pending_.push_back(KeyPress::of(KeyEntry::break_entry()));
    }
  }
  if (resize) fit_to_terminal();
  if ((resize || repaint) && have_frame_) {
    clearok(curscr, TRUE);
    shape_sent_ = false;
    if (look_ != CursorShape::hidden) {
      look_ = CursorShape::hidden;  // the terminal's state is not known now
      curs_set(0);
    }
    draw();
  }
}

void TerminalDevice::absorb(std::optional<Micros> timeout) {
  ask_about_keyboard();  // before the first frame, where keys are read first
  bool first = true;
  for (;;) {
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    // Rounded up: a wait that ended a little early would only come back for
    // the rest.
    int wait_ms = 0;
    if (first) {
      wait_ms =
          timeout ? static_cast<int>(std::min<Micros>((std::max<Micros>(*timeout, 0) + 999) / 1000,
                                                      std::numeric_limits<int>::max()))
                  : -1;
    }
    const int ready = ::poll(fds, 2, wait_ms);
    first = false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      lost();
    }
    if (ready == 0) return;
    if (fds[1].revents & POLLIN) handle_signals();
    if (fds[0].revents & POLLIN) {
      char bytes[4096];
      const ssize_t n = ::read(in_fd_, bytes, sizeof bytes);
      if (n == 0) lost();
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        lost();
      }
      queue_decoded(
          decoder_.feed(locale_input_.to_utf8(std::string_view(bytes, static_cast<std::size_t>(n))),
                        micros_now()));
      settle_keyboard_question();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      lost();
    }
  }
}

std::optional<KeyPress> TerminalDevice::typed_ahead() {
  if (pending_.empty()) {
    absorb(Micros{0});
    queue_decoded(decoder_.expire(micros_now()));
  }
  if (pending_.empty()) return std::nullopt;
  const KeyPress press = pending_.front();
  pending_.pop_front();
  return press;
}

std::optional<KeyPress> TerminalDevice::wait_press(std::optional<Ticks> deadline) {
  std::optional<Micros> until;
  if (deadline) {
    until = (nanos_for_ticks(*deadline) + 999) / 1000;
  }
  for (;;) {
    if (!pending_.empty()) {
      const KeyPress press = pending_.front();
      pending_.pop_front();
      return press;
    }
    const Micros t = micros_now();
    queue_decoded(decoder_.expire(t));
    if (!pending_.empty()) continue;
    if (until && t >= *until) return std::nullopt;
    std::optional<Micros> next = decoder_.deadline();
    if (until && (!next || *until < *next)) next = until;
    absorb(next ? std::optional<Micros>(*next - t) : std::nullopt);
  }
}

// --- The screen ---------------------------------------------------------------

void TerminalDevice::fit_to_terminal() {
  winsize ws{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  blank_everything();
}

void TerminalDevice::blank_everything() {
  // Not the window's background: the library would then take it for the
  // cells of pair 0 as well and send their colours with every update.
  cchar_t blank;
  const wchar_t space[2] = {L' ', L'\0'};
  setcchar(&blank, space, A_NORMAL, 0, &plain_pair_);
  std::vector<cchar_t> row(static_cast<std::size_t>(std::max(COLS, 1)), blank);
  for (int r = 0; r < LINES; ++r) mvwadd_wchnstr(stdscr, r, 0, row.data(), COLS);
}

// The library puts the terminal back to pair 0 after every update, so a cell
// in other colours costs their sequences twice. Pair 0 is therefore the colours
// in which the user types: a typed digit is then a byte.
void TerminalDevice::set_working_colours(int fg, int bg) {
  working_fg_ = fg;
  working_bg_ = bg;
  assume_default_colors(colour_value(depth_, fg), colour_value(depth_, bg));
  for (auto& row : pairs_)
    for (int& pair : row) pair = -1;
  if (have_frame_) {
    // What the terminal shows as pair 0 is the old colours until they are
    // sent: leaving an attribute makes the library send them.
    vidattr(A_BOLD);
    vidattr(A_NORMAL);
  }
}

int TerminalDevice::pair_for(int fg, int bg) {
  if (depth_ == ColourDepth::none) return 0;
  if (fg == working_fg_ && bg == working_bg_) return 0;
  if (cache_pairs_ && pairs_[fg][bg] >= 0) return pairs_[fg][bg];
  int pair = alloc_pair(colour_value(depth_, fg), colour_value(depth_, bg));
  if (pair < 0) pair = 0;
  if (cache_pairs_) pairs_[fg][bg] = pair;
  return pair;
}

void TerminalDevice::set_cursor_look(CursorShape shape) {
  if (shape == CursorShape::hidden) {
    if (look_ != CursorShape::hidden) curs_set(0);
    look_ = shape;
    return;
  }
  const std::string& sequence = shape == CursorShape::underline ? underline_shape_ : block_shape_;
  if (look_ == CursorShape::hidden) {
    // Without a shape of its own the insert mode shows as the terminal's
    // more visible cursor.
    curs_set(sequence.empty() && shape == CursorShape::lower_half ? 2 : 1);
    shape_sent_ = false;  // showing the cursor may reset its shape
  } else if (look_ != shape) {
    shape_sent_ = false;
    if (sequence.empty()) curs_set(shape == CursorShape::lower_half ? 2 : 1);
  }
  look_ = shape;
}

void TerminalDevice::draw() {
  const WindowSize size{LINES, COLS};
  const ScreenView view = view_for(size, frame_, cursor_);
  if (!view.fits) {
    blank_everything();
    const std::string notice = size_notice(size, "terminal");
    wattr_set(stdscr, A_NORMAL, 0, &plain_pair_);
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), static_cast<int>(notice.size()));
    int pair_zero = 0;
    wattr_set(stdscr, A_NORMAL, 0, &pair_zero);
    notice_shown_ = true;
    set_cursor_look(CursorShape::hidden);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  if (notice_shown_) {
    blank_everything();
    notice_shown_ = false;
  }
  if (depth_ != ColourDepth::none && cursor_.shape != CursorShape::hidden && cursor_.column > 1) {
    // A line entry waits: it types in the colours of the cell before the
    // cursor (the prompt's blank, or the last character typed).
    const Cell& before = frame_.at(cursor_.row, cursor_.column - 1);
    if (before.fg != working_fg_ || before.bg != working_bg_)
      set_working_colours(before.fg, before.bg);
  }
  cchar_t row[screen_columns];
  for (int r = view.first_row; r <= view.last_row; ++r) {
    // Every cell goes out in its own colours, blanks included: what the
    // terminal holds is what the Console holds, cell for cell.
    for (int c = 1; c <= screen_columns; ++c) {
      const Cell& cell = frame_.at(r, c);
      const GlyphForm& form = forms_[cell.code];
      const wchar_t glyph[2] = {static_cast<wchar_t>(form.ch), L'\0'};
      attr_t attrs = cell.blink ? A_BLINK : A_NORMAL;
      if (form.kind == GlyphForm::Kind::line_drawing) attrs |= A_ALTCHARSET;
      if (depth_ == ColourDepth::eight && cell.fg >= 8) attrs |= A_BOLD;
      int pair = pair_for(cell.fg, cell.bg);
      setcchar(&row[c - 1], glyph, attrs, 0, &pair);
    }
    mvwadd_wchnstr(stdscr, r - view.first_row, 0, row, screen_columns);
  }
  set_cursor_look(cursor_.shape);
  wmove(stdscr, std::max(cursor_.row - view.first_row, 0), cursor_.column - 1);
  wnoutrefresh(stdscr);
  doupdate();
  if (look_ != CursorShape::hidden && !shape_sent_) {
    const std::string& sequence = look_ == CursorShape::underline ? underline_shape_ : block_shape_;
    if (!sequence.empty()) terminal_signals::write_cursor_shape(sequence);
    shape_sent_ = true;
  }
}

void TerminalDevice::show(const ScreenCells& cells, const CursorView& cursor) {
  if (finished_) return;
  frame_ = cells;
  cursor_ = cursor;
  have_frame_ = true;
  // A resize that came while the program was busy is claimed before drawing.
  pollfd fd{wake_fd_, POLLIN, 0};
  if (::poll(&fd, 1, 0) > 0) handle_signals();
  draw();
  // Asked behind the first frame, which then costs the terminal nothing.
  ask_about_keyboard();
}

// --- The end ----------------------------------------------------------------

std::string TerminalDevice::final_frame() const {
  winsize ws{};
  WindowSize size{LINES, COLS};
  if (::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    size = {ws.ws_row, ws.ws_col};
  FrameTerminal terminal;
  terminal.clear = terminfo_output(terminfo_text("clear"));
  if (const char* cup = terminfo_string("cup"))
    terminal.move = [cup](int row, int column) {
      return terminfo_output(tiparm(cup, row, column));
    };
  const char* setaf = terminfo_string("setaf");
  const char* setab = terminfo_string("setab");
  if (setaf && setab)
    terminal.colours = [setaf, setab](int fg, int bg) {
      return terminfo_output(tiparm(setaf, fg)) + terminfo_output(tiparm(setab, bg));
    };
  terminal.plain = terminfo_output(terminfo_text("sgr0"));
  terminal.blink = terminfo_output(terminfo_text("blink"));
  terminal.bold = terminfo_output(terminfo_text("bold"));
  terminal.depth = depth_;
  terminal.glyphs = glyph_bytes_;
  return vx::final_frame(frame_, cursor_, size, terminal);
}

void TerminalDevice::finish() {
  if (finished_) return;
  finished_ = true;
  const std::string frame = final_frame();
  if (!terminal_signals::is_claimed()) return;
  terminal_signals::hand_back();
  // The last frame stays on the user's screen, the shell going on at the
  // Console's cursor below it.
  terminal_signals::write_out(frame);
}

// --- The whole keyboard -------------------------------------------------------

void TerminalDevice::ask_about_keyboard() {
  if (asked_) return;
  asked_ = true;
  if (!have_frame_) {
    // The flags belong to the program's screen: it is entered first.
    wnoutrefresh(stdscr);
    doupdate();
  }
  terminal_signals::expect_keyboard_answer(terminal_signals::monotonic_ns() +
                                           keyboard_protocol::answer_timeout * 1000);
  terminal_signals::write_out(keyboard_protocol::question);
  question_.emplace(micros_now());
  decoder_.expect_reply(micros_now());
}

// The answer comes whenever the terminal sends it, among the keys: those
// typed before it are the legacy keys they were sent as.
void TerminalDevice::settle_keyboard_question() {
  const std::vector<TerminalReply> replies = decoder_.take_replies();
  for (const TerminalReply& reply : replies)
    if (reply.kind == TerminalReply::Kind::device_attributes)
      terminal_signals::keyboard_answer_read();
  if (!question_) return;
  switch (question_->answer(replies, micros_now())) {
    case KeyboardQuestion::Answer::pending:
      // A suspend may have read the answer on its way out, and acted on it.
      if (!terminal_signals::keyboard_answer_due()) question_.reset();
      return;
    case KeyboardQuestion::Answer::whole_keyboard:
      terminal_signals::push_keyboard_flags();
      decoder_.every_key_reported();
      break;
    case KeyboardQuestion::Answer::legacy:
      break;
  }
  question_.reset();
}

}  // namespace vx
