#include "terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "console/cp437.h"
#include "console/pc_timer.h"
#include "terminal/keyboard_protocol.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace vx {

namespace {

// --- What the signal handlers need, kept where they can reach it ------------
//
// Every ending goes through `hand_back`, which only writes prepared bytes and
// sets the terminal's modes: it is safe in a signal handler and does its work
// once, whoever calls it first.

enum Mode : int { not_taken, taken, suspended, handed_back };

struct Hold {
  int in_fd = STDIN_FILENO;
  int out_fd = STDOUT_FILENO;
  termios original{};
  termios program{};
  char leave[512] = {};  // back to the user's screen and modes
  std::size_t leave_length = 0;
  char enter[512] = {};  // and into the program's again, after a suspend
  std::size_t enter_length = 0;
  char shape_reset[64] = {};  // the cursor's own shape, once it has been changed
  std::size_t shape_reset_length = 0;
  std::atomic<bool> shape_changed{false};
  std::atomic<bool> keyboard_pushed{false};  // the terminal reports every key
  // The keyboard question's device attributes answer has not been read yet;
  // it is expected until the deadline, on the monotonic clock.
  std::atomic<bool> answer_due{false};
  std::atomic<std::int64_t> answer_deadline_ns{0};
  // The answer, read on the way into a suspend, said the terminal speaks the
  // protocol: the flags are pushed on the way back.
  std::atomic<bool> flags_offered{false};
  std::atomic<int> mode{not_taken};
  int wake[2] = {-1, -1};
};

Hold hold;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

// How long the answer behind a pop is waited for at most.
constexpr std::int64_t pop_answer_limit_ns = 500'000'000;

// The signals whose handlers touch the terminal: none of them runs while
// another does, nor while the program pushes the flags.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGINT}) sigaddset(&set, s);
  return set;
}

std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void write_push() {
  write_all(hold.out_fd, keyboard_protocol::push.data(), keyboard_protocol::push.size());
}

// Reads and drops what the terminal sends until `answers` device attributes
// answers have come, or until `until_ns`: keys typed at the program, and
// answers to questions the shell never asked, are not the shell's. Returns
// whether a keyboard flags answer came on the way.
bool drain_answers(int answers, std::int64_t until_ns) {
  bool flags_seen = false;
  enum { outside, escape, introducer, parameters } state = outside;  // ESC [ ? 6 4 ; 1 c
  for (;;) {
    const std::int64_t left = until_ns - monotonic_ns();
    if (left <= 0) return flags_seen;
    pollfd ready{hold.in_fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left / 1'000'000) + 1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready.revents & POLLIN) == 0) return flags_seen;
    char bytes[256];
    const ssize_t n = ::read(hold.in_fd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return flags_seen;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = bytes[i];
      if (state == parameters && c == 'c' && --answers == 0) return flags_seen;
      if (state == parameters && c == 'u') flags_seen = true;
      if (state == parameters && ((c >= '0' && c <= '9') || c == ';')) continue;
      if (state == escape && c == '[') {
        state = introducer;
      } else if (state == introducer && c == '?') {
        state = parameters;
      } else {
        state = c == '\x1b' ? escape : outside;
      }
    }
  }
}

void leave_terminal() {
  // What the terminal still owes is read first: the keyboard question's
  // answer while it is due, and after a pop the answer to one more question,
  // which the terminal sends behind every key event it sent with the flags
  // still pushed (the release of the key that ended the program, above all).
  int answers = 0;
  std::int64_t until = 0;
  const std::int64_t now = monotonic_ns();
  const bool pushed = hold.keyboard_pushed.load();
  if (hold.answer_due.exchange(false) && now < hold.answer_deadline_ns.load()) {
    ++answers;
    until = hold.answer_deadline_ns.load();
  }
  if (pushed) {
    // CAN ends a sequence a signal may have cut; the flags were pushed on the
    // program's screen, so they are popped before leaving it.
    write_all(hold.out_fd, "\x18", 1);
    write_all(hold.out_fd, keyboard_protocol::pop.data(), keyboard_protocol::pop.size());
    write_all(hold.out_fd, keyboard_protocol::attributes_request.data(),
              keyboard_protocol::attributes_request.size());
    ++answers;
    until = std::max(until, now + pop_answer_limit_ns);
  }
  if (answers > 0 && drain_answers(answers, until) && !pushed) hold.flags_offered.store(true);
  write_all(hold.out_fd, hold.leave, hold.leave_length);
  if (hold.shape_changed.load()) write_all(hold.out_fd, hold.shape_reset, hold.shape_reset_length);
  ::tcsetattr(hold.out_fd, TCSADRAIN, &hold.original);
  ::tcflush(hold.in_fd, TCIFLUSH);  // keys typed at the program are not the shell's
}

void hand_back() {
  int expected = taken;
  if (hold.mode.compare_exchange_strong(expected, handed_back)) {
    leave_terminal();
    return;
  }
  expected = suspended;  // already the user's
  hold.mode.compare_exchange_strong(expected, handed_back);
}

void wake_with(char reason) {
  if (hold.wake[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(hold.wake[1], &reason, 1);
  }
}

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_signals();
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

void on_ending_signal(int signal_number) {
  hand_back();
  install(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered, by default, as this handler returns
}

void on_suspend(int) {
  const int saved_errno = errno;
  int expected = taken;
  if (hold.mode.compare_exchange_strong(expected, suspended)) leave_terminal();
  install(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until continued
  install(SIGTSTP, on_suspend);
  expected = suspended;
  if (hold.mode.compare_exchange_strong(expected, taken)) {
    ::tcsetattr(hold.out_fd, TCSADRAIN, &hold.program);
    write_all(hold.out_fd, hold.enter, hold.enter_length);
    if (hold.flags_offered.exchange(false)) hold.keyboard_pushed.store(true);
    if (hold.keyboard_pushed.load()) write_push();
  }
  wake_with('R');
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  // Stopped by a signal that cannot be caught, the shell may have set its own
  // modes meanwhile.
  if (hold.mode.load() == taken) ::tcsetattr(hold.out_fd, TCSADRAIN, &hold.program);
  wake_with('R');
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  wake_with('W');
  errno = saved_errno;
}

void on_interrupt(int) {
  const int saved_errno = errno;
  wake_with('I');
  errno = saved_errno;
}

// --- Terminfo -------------------------------------------------------------

const char* capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

std::string capability_text(const char* name) {
  const char* s = capability(name);
  return s ? std::string(s) : std::string();
}

void append_capability(std::string& out, const char* name) {
  out += capability_text(name);
}

void store(char* buffer, std::size_t size, std::size_t& length, const std::string& bytes) {
  length = std::min(bytes.size(), size);
  std::memcpy(buffer, bytes.data(), length);
}

std::vector<KeySequence> terminfo_keys() {
  struct Named {
    const char* name;
    KeyEntry entry;
  };
  static const Named names[] = {
      {"kcuu1", KeyEntry::extended(scan::up)},       {"kcud1", KeyEntry::extended(scan::down)},
      {"kcub1", KeyEntry::extended(scan::left)},     {"kcuf1", KeyEntry::extended(scan::right)},
      {"khome", KeyEntry::extended(scan::home)},     {"kend", KeyEntry::extended(scan::end)},
      {"kpp", KeyEntry::extended(scan::page_up)},    {"knp", KeyEntry::extended(scan::page_down)},
      {"kich1", KeyEntry::extended(scan::ins)},      {"kdch1", KeyEntry::extended(scan::del)},
      {"kcbt", KeyEntry::extended(scan::shift_tab)}, {"kent", KeyEntry::ordinary(13)},
      {"kf1", KeyEntry::extended(scan::f1)},         {"kf2", KeyEntry::extended(scan::f1 + 1)},
      {"kf3", KeyEntry::extended(scan::f1 + 2)},     {"kf4", KeyEntry::extended(scan::f1 + 3)},
      {"kf5", KeyEntry::extended(scan::f1 + 4)},     {"kf6", KeyEntry::extended(scan::f1 + 5)},
      {"kf7", KeyEntry::extended(scan::f1 + 6)},     {"kf8", KeyEntry::extended(scan::f1 + 7)},
      {"kf9", KeyEntry::extended(scan::f1 + 8)},     {"kf10", KeyEntry::extended(scan::f10)},
      {"kf11", KeyEntry::extended(scan::f11)},       {"kf12", KeyEntry::extended(scan::f12)},
  };
  std::vector<KeySequence> keys;
  for (const Named& n : names)
    if (const char* s = capability(n.name)) keys.push_back({s, n.entry});
  return keys;
}

}  // namespace

// --- Setting up -------------------------------------------------------------

TerminalDevice::TerminalDevice() : start_(Clock::now()) {
  hold.in_fd = STDIN_FILENO;
  hold.out_fd = STDOUT_FILENO;
  ::tcgetattr(hold.out_fd, &hold.original);
  if (::pipe2(hold.wake, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("no pipe");

  // Handlers of our own before the library starts, so that it sets none.
  install(SIGTERM, on_ending_signal);
  install(SIGHUP, on_ending_signal);
  install(SIGQUIT, on_ending_signal);
  install(SIGTSTP, on_suspend);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_resize);
  install(SIGINT, on_interrupt);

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
  {
    termios t{};
    ::tcgetattr(hold.out_fd, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(hold.out_fd, TCSADRAIN, &t);
    def_prog_mode();
    hold.program = t;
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
  take_character_set();

  const std::string term = termname() ? termname() : "";
  if (const char* ss = capability("Ss")) {
    // Blinking, like the PC's cursor.
    underline_shape_ = tiparm(ss, 3);
    block_shape_ = tiparm(ss, 1);
    const char* se = capability("Se");
    store(hold.shape_reset, sizeof hold.shape_reset, hold.shape_reset_length,
          se ? std::string(se) : std::string(tiparm(ss, 0)));
  } else if (term.rfind("linux", 0) == 0) {
    underline_shape_ = "\x1b[?2c";
    block_shape_ = "\x1b[?4c";  // the lower half of the cell
    store(hold.shape_reset, sizeof hold.shape_reset, hold.shape_reset_length, "\x1b[?0c");
  }

  // CAN first: a signal may come in the middle of a sequence, which it ends.
  std::string leave = "\x18";
  append_capability(leave, "sgr0");
  append_capability(leave, "cnorm");
  append_capability(leave, "rmkx");
  append_capability(leave, "rmcup");
  store(hold.leave, sizeof hold.leave, hold.leave_length, leave);
  std::string enter;
  append_capability(enter, "smcup");
  append_capability(enter, "smkx");
  append_capability(enter, "civis");
  store(hold.enter, sizeof hold.enter, hold.enter_length, enter);
  hold.mode.store(taken);
  ask_about_keyboard();
}

TerminalDevice::~TerminalDevice() {
  hand_back();
  ::close(hold.wake[0]);
  ::close(hold.wake[1]);
  hold.wake[0] = hold.wake[1] = -1;
}

// In a locale other than UTF-8 the glyphs are drawn with what the locale and
// the terminal have, and typed keys come in the locale's character set.
void TerminalDevice::take_character_set() {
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
  hand_back();
  throw TerminalLost{};
}

void TerminalDevice::take_decoded(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& key : keys) {
    if (key.refused) bell();
    pending_.push_back(key.press);
  }
}

void TerminalDevice::take_signals() {
  char reasons[64];
  bool resize = false, repaint = false;
  for (;;) {
    const ssize_t n = ::read(hold.wake[0], reasons, sizeof reasons);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (reasons[i] == 'W') resize = true;
      if (reasons[i] == 'R') repaint = resize = true;
      if (reasons[i] == 'I') pending_.push_back(KeyPress::of(KeyEntry::break_entry()));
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
  bool first = true;
  for (;;) {
    pollfd fds[2] = {{hold.in_fd, POLLIN, 0}, {hold.wake[0], POLLIN, 0}};
    timespec ts{0, 0};
    if (first && timeout) {
      const Micros t = std::max<Micros>(*timeout, 0);
      ts = {static_cast<time_t>(t / 1'000'000), static_cast<long>(t % 1'000'000) * 1000};
    }
    const int ready = ::ppoll(fds, 2, first && !timeout ? nullptr : &ts, nullptr);
    first = false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      lost();
    }
    if (ready == 0) return;
    if (fds[1].revents & POLLIN) take_signals();
    if (fds[0].revents & POLLIN) {
      char bytes[4096];
      const ssize_t n = ::read(hold.in_fd, bytes, sizeof bytes);
      if (n == 0) lost();
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        lost();
      }
      take_decoded(
          decoder_.feed(locale_input_.to_utf8(std::string_view(bytes, static_cast<std::size_t>(n))),
                        micros_now()));
      take_answer();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      lost();
    }
  }
}

std::optional<KeyPress> TerminalDevice::typed_ahead() {
  if (pending_.empty()) {
    absorb(Micros{0});
    take_decoded(decoder_.expire(micros_now()));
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
    take_decoded(decoder_.expire(t));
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
  if (::ioctl(hold.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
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

int TerminalDevice::terminal_value(int pc_colour) const {
  switch (depth_) {
    case ColourDepth::direct:
      return static_cast<int>(pc_rgb(pc_colour));
    case ColourDepth::sixteen:
      return terminal_colour(pc_colour);
    case ColourDepth::eight:
      return terminal_colour(pc_colour) & 7;
    case ColourDepth::none:
      break;
  }
  return -1;
}

// The library puts the terminal back to pair 0 after every update, so a cell
// in other colours costs their sequences twice. Pair 0 is therefore the colours
// in which the user types: a typed digit is then a byte.
void TerminalDevice::set_working_colours(int fg, int bg) {
  working_fg_ = fg;
  working_bg_ = bg;
  assume_default_colors(terminal_value(fg), terminal_value(bg));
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
  int pair = alloc_pair(terminal_value(fg), terminal_value(bg));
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
  const TerminalSize size{LINES, COLS};
  const ScreenView view = view_for(size, frame_, cursor_);
  if (!view.fits) {
    blank_everything();
    const std::string notice = size_notice(size);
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
    if (!sequence.empty()) {
      write_all(hold.out_fd, sequence.data(), sequence.size());
      hold.shape_changed.store(true);
    }
    shape_sent_ = true;
  }
}

void TerminalDevice::show(const ScreenCells& cells, const CursorView& cursor) {
  if (finished_) return;
  frame_ = cells;
  cursor_ = cursor;
  have_frame_ = true;
  // A resize that came while the program was busy is taken before drawing.
  pollfd fd{hold.wake[0], POLLIN, 0};
  if (::poll(&fd, 1, 0) > 0) take_signals();
  draw();
}

// --- The end ----------------------------------------------------------------

std::string TerminalDevice::final_frame() const {
  winsize ws{};
  TerminalSize size{LINES, COLS};
  if (::ioctl(hold.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    size = {ws.ws_row, ws.ws_col};
  ScreenView view = view_for(size, frame_, cursor_);
  if (!view.fits) {  // as much as fits, the cursor's row last
    view.last_row = std::min(cursor_.row, screen_rows);
    view.first_row = std::max(1, view.last_row - size.rows + 1);
  }
  const int width = std::min(size.columns, screen_columns);
  const int last = std::min(view.last_row, cursor_.row);

  const char* cup = capability("cup");
  const char* setaf = capability("setaf");
  const char* setab = capability("setab");
  const std::string sgr0 = capability_text("sgr0");
  std::string out = capability_text("clear");
  if (!cup) return out;
  struct Look {
    int fg = -1, bg = -1;
    bool blink = false;
  } current;
  for (int r = view.first_row; r <= last; ++r) {
    out += tiparm(cup, r - view.first_row, 0);
    const int columns = r == cursor_.row ? std::min(cursor_.column - 1, width) : width;
    for (int c = 1; c <= columns; ++c) {
      const Cell& cell = frame_.at(r, c);
      if (cell.fg != current.fg || cell.bg != current.bg || cell.blink != current.blink) {
        out += sgr0;
        if (cell.blink) append_capability(out, "blink");
        if (depth_ == ColourDepth::eight && cell.fg >= 8) append_capability(out, "bold");
        if (setaf && setab && depth_ != ColourDepth::none) {
          const bool direct = depth_ == ColourDepth::direct;
          const int fg = direct                         ? static_cast<int>(pc_rgb(cell.fg))
                         : depth_ == ColourDepth::eight ? terminal_colour(cell.fg) & 7
                                                        : terminal_colour(cell.fg);
          const int bg = direct ? static_cast<int>(pc_rgb(cell.bg)) : terminal_colour(cell.bg);
          out += tiparm(setaf, fg);
          out += tiparm(setab, bg);
        }
        current = {cell.fg, cell.bg, cell.blink};
      }
      out += glyph_bytes_[cell.code];
    }
    if (current.fg >= 0) {
      out += sgr0;
      current = {};
    }
  }
  out += tiparm(cup, std::clamp(cursor_.row - view.first_row, 0, size.rows - 1),
                std::min(cursor_.column - 1, size.columns - 1));
  return out;
}

void TerminalDevice::finish() {
  if (finished_) return;
  finished_ = true;
  const std::string frame = final_frame();
  if (hold.mode.load() != taken) return;
  hand_back();
  // The last frame stays on the user's screen, the shell going on at the
  // Console's cursor below it.
  write_all(hold.out_fd, frame.data(), frame.size());
}

}  // namespace vx

// --- The whole keyboard -------------------------------------------------------

namespace vx {

void TerminalDevice::ask_about_keyboard() {
  // What the library holds back goes out first: the flags belong to the
  // program's screen, which it has just entered.
  wnoutrefresh(stdscr);
  doupdate();
  hold.answer_deadline_ns.store(monotonic_ns() + keyboard_protocol::answer_timeout * 1000);
  hold.answer_due.store(true);
  write_all(hold.out_fd, keyboard_protocol::question.data(), keyboard_protocol::question.size());
  question_.emplace(micros_now());
}

// The answer comes whenever the terminal sends it, among the keys: those
// typed before it are the legacy keys they were sent as.
void TerminalDevice::take_answer() {
  const std::vector<TerminalReply> replies = decoder_.take_replies();
  for (const TerminalReply& reply : replies)
    if (reply.kind == TerminalReply::Kind::device_attributes) hold.answer_due.store(false);
  if (!question_) return;
  switch (question_->answer(replies, micros_now())) {
    case KeyboardQuestion::Answer::pending:
      // A suspend may have read the answer on its way out, and acted on it.
      if (!hold.answer_due.load()) question_.reset();
      return;
    case KeyboardQuestion::Answer::whole_keyboard:
      push_whole_keyboard();
      break;
    case KeyboardQuestion::Answer::legacy:
      break;
  }
  question_.reset();
}

void TerminalDevice::push_whole_keyboard() {
  // With the signals held off, a handler finds the flags either pushed and
  // marked so, or neither, and pops exactly what was pushed.
  const sigset_t signals = handled_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &signals, &before);
  if (hold.mode.load() == taken && !hold.keyboard_pushed.load()) {
    write_push();
    hold.keyboard_pushed.store(true);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace vx
