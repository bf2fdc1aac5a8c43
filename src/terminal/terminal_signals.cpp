// SPDX-License-Identifier: MIT
#include "terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "terminal/keyboard_protocol.h"

namespace vx::terminal_signals {

std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {

// What the handlers need, kept where they can reach it: only lock-free
// atomics and what was stored before the terminal was claimed.
enum Mode : int { not_claimed, claimed, suspended, handed_back };

struct HandlerState {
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
  std::atomic<int> mode{not_claimed};
  int wake[2] = {-1, -1};
};

HandlerState handler_state;
// The signal mask from before `install`, given back once the terminal is
// claimed.
sigset_t mask_before;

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

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void write_bytes(std::string_view bytes) {
  write_all(handler_state.out_fd, bytes.data(), bytes.size());
}

// The focus reports go with the flags: only a terminal that tells of
// releases needs them, and one that does not may know nothing of them.
void write_push() {
  write_bytes(keyboard_protocol::push);
  write_bytes(keyboard_protocol::focus_reports_on);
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
    pollfd ready{handler_state.in_fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left / 1'000'000) + 1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0 || (ready.revents & POLLIN) == 0) return flags_seen;
    char bytes[256];
    const ssize_t n = ::read(handler_state.in_fd, bytes, sizeof bytes);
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
  const bool pushed = handler_state.keyboard_pushed.load();
  if (handler_state.answer_due.exchange(false) && now < handler_state.answer_deadline_ns.load()) {
    ++answers;
    until = handler_state.answer_deadline_ns.load();
  }
  if (pushed) {
    // CAN ends a sequence a signal may have cut; the flags were pushed on the
    // program's screen, so they are popped before leaving it.
    write_all(handler_state.out_fd, "\x18", 1);
    write_bytes(keyboard_protocol::focus_reports_off);
    write_bytes(keyboard_protocol::pop);
    write_bytes(keyboard_protocol::attributes_request);
    ++answers;
    until = std::max(until, now + pop_answer_limit_ns);
  }
  if (answers > 0 && drain_answers(answers, until) && !pushed)
    handler_state.flags_offered.store(true);
  write_all(handler_state.out_fd, handler_state.leave, handler_state.leave_length);
  if (handler_state.shape_changed.load())
    write_all(handler_state.out_fd, handler_state.shape_reset, handler_state.shape_reset_length);
  ::tcsetattr(handler_state.out_fd, TCSADRAIN, &handler_state.original);
  ::tcflush(handler_state.in_fd, TCIFLUSH);  // keys typed at the program are not the shell's
}

void wake_with(char reason) {
  if (handler_state.wake[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(handler_state.wake[1], &reason, 1);
  }
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_signals();
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

void on_ending_signal(int signal_number) {
  hand_back();
  set_handler(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered, by default, as this handler returns
}

void on_suspend(int) {
  const int saved_errno = errno;
  int expected = claimed;
  if (handler_state.mode.compare_exchange_strong(expected, suspended)) leave_terminal();
  set_handler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until continued
  set_handler(SIGTSTP, on_suspend);
  expected = suspended;
  if (handler_state.mode.compare_exchange_strong(expected, claimed)) {
    ::tcsetattr(handler_state.out_fd, TCSADRAIN, &handler_state.program);
    write_all(handler_state.out_fd, handler_state.enter, handler_state.enter_length);
    if (handler_state.flags_offered.exchange(false)) handler_state.keyboard_pushed.store(true);
    if (handler_state.keyboard_pushed.load()) write_push();
  }
  wake_with(to_repaint);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  // Stopped by a signal that cannot be caught, the shell may have set its own
  // modes meanwhile.
  if (handler_state.mode.load() == claimed)
    ::tcsetattr(handler_state.out_fd, TCSADRAIN, &handler_state.program);
  wake_with(to_repaint);
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  wake_with(resized);
  errno = saved_errno;
}

void on_interrupt(int) {
  const int saved_errno = errno;
  wake_with(interrupted);
  errno = saved_errno;
}

void store(char* buffer, std::size_t size, std::size_t& length, std::string_view bytes) {
  length = std::min(bytes.size(), size);
  std::memcpy(buffer, bytes.data(), length);
}

}  // namespace

// Every ending comes here, from a handler or not: the first caller does the
// work, later ones find it done.
void hand_back() {
  int expected = claimed;
  if (handler_state.mode.compare_exchange_strong(expected, handed_back)) {
    leave_terminal();
    return;
  }
  expected = suspended;  // already the user's
  handler_state.mode.compare_exchange_strong(expected, handed_back);
}

int install(int in_fd, int out_fd) {
  handler_state.in_fd = in_fd;
  handler_state.out_fd = out_fd;
  // No handler runs until everything the terminal is given is noted down:
  // a signal that comes meanwhile waits, and finds it all recorded.
  const sigset_t signals = handled_signals();
  ::sigprocmask(SIG_BLOCK, &signals, &mask_before);
  ::tcgetattr(handler_state.out_fd, &handler_state.original);
  if (::pipe(handler_state.wake) != 0) {
    ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return -1;
  }
  for (int fd : handler_state.wake) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
  set_handler(SIGTERM, on_ending_signal);
  set_handler(SIGHUP, on_ending_signal);
  set_handler(SIGQUIT, on_ending_signal);
  set_handler(SIGTSTP, on_suspend);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGWINCH, on_resize);
  set_handler(SIGINT, on_interrupt);
  return handler_state.wake[0];
}

void claim(const termios& program, std::string_view leave, std::string_view enter,
           std::string_view shape_reset) {
  handler_state.program = program;
  store(handler_state.leave, sizeof handler_state.leave, handler_state.leave_length, leave);
  store(handler_state.enter, sizeof handler_state.enter, handler_state.enter_length, enter);
  store(handler_state.shape_reset, sizeof handler_state.shape_reset,
        handler_state.shape_reset_length, shape_reset);
  handler_state.mode.store(claimed);
  ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

void abandon() {
  ::tcsetattr(handler_state.out_fd, TCSADRAIN, &handler_state.original);
  handler_state.mode.store(handed_back);
  ::sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  uninstall();
}

bool is_claimed() {
  return handler_state.mode.load() == claimed;
}

void write_out(std::string_view bytes) {
  write_all(handler_state.out_fd, bytes.data(), bytes.size());
}

void write_cursor_shape(std::string_view bytes) {
  // Held off, a handler finds the shape either changed and marked so, or
  // neither.
  const sigset_t signals = handled_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &signals, &before);
  if (handler_state.mode.load() == claimed) {
    write_out(bytes);
    handler_state.shape_changed.store(true);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void expect_keyboard_answer(std::int64_t deadline_ns) {
  handler_state.answer_deadline_ns.store(deadline_ns);
  handler_state.answer_due.store(true);
}

void keyboard_answer_read() {
  handler_state.answer_due.store(false);
}

bool keyboard_answer_due() {
  return handler_state.answer_due.load();
}

void push_keyboard_flags() {
  // With the signals held off, a handler finds the flags either pushed and
  // marked so, or neither, and pops exactly what was pushed.
  const sigset_t signals = handled_signals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &signals, &before);
  if (handler_state.mode.load() == claimed && !handler_state.keyboard_pushed.load()) {
    write_push();
    handler_state.keyboard_pushed.store(true);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void uninstall() {
  for (int& fd : handler_state.wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace vx::terminal_signals
