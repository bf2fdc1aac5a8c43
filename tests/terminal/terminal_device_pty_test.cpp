// SPDX-License-Identifier: MIT
// The terminal device on a pseudo-terminal whose other end the test plays: it
// reads every byte the device writes and answers as a terminal would.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "terminal/keyboard_protocol.h"
#include "terminal/terminal_device.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view enter_screen = "\x1b[?1049h";  // the program's screen, from terminfo
constexpr std::string_view leave_screen = "\x1b[?1049l";
constexpr std::string_view push = keyboard_protocol::push;
constexpr std::string_view pop = keyboard_protocol::pop;
constexpr std::string_view focus_on = keyboard_protocol::focus_reports_on;
constexpr std::string_view focus_off = keyboard_protocol::focus_reports_off;
// What the device shows first, as a program would its menu.
constexpr std::string_view menu_text = "Choose an option";
constexpr std::string_view attributes = "\x1b[?62;22c";
constexpr std::string_view whole_keyboard_answer = "\x1b[?0u\x1b[?62;22c";

// A device in a child process that shows a screen, tells the test of every
// key press it gets, and ends with Esc.
class FakeTerminal {
 public:
  // With `report_leftover`, the device's process tells after its end how many
  // bytes the terminal sent that the shell would read next.
  explicit FakeTerminal(bool report_leftover = false, const char* term = "xterm-256color") {
    int report[2];
    if (::pipe(report) != 0) std::abort();
    winsize size{25, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(report[0]);
      run_device(report[1], report_leftover, term);
    }
    started_ = std::chrono::steady_clock::now();
    ::close(report[1]);
    report_ = report[0];
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~FakeTerminal() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(report_);
  }
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  // Reads what the device writes until `bytes` show at or after `from`;
  // returns where they start.
  std::optional<std::size_t> await(std::string_view bytes, std::size_t from = 0) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      if (const std::size_t at = written_.find(bytes, from); at != std::string::npos) return at;
      if (std::chrono::steady_clock::now() >= until || !read_some(100)) return std::nullopt;
    }
  }

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next key press the device got: "alone" for one that enters nothing,
  // else the kind and code of its entry.
  std::string next_press() {
    pollfd fd{report_, POLLIN, 0};
    while (::poll(&fd, 1, 0) == 0) read_some(50);  // the device must not block on output
    char r[3];
    if (::read(report_, r, 3) != 3) return "none";
    if (r[0] == 'm') return "alone";
    return std::string(r[1] == 'o'   ? "ordinary "
                       : r[1] == 'e' ? "extended "
                                     : "break ") +
           std::to_string(static_cast<unsigned char>(r[2]));
  }

  // Everything the device writes until it ends; its wait status.
  int ended() {
    while (read_some(10'000)) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return status;
  }

  pid_t pid() const { return pid_; }
  std::chrono::steady_clock::time_point started() const { return started_; }
  const std::string& written() const { return written_; }

  // How many bytes the shell would have found, once the device has ended.
  int leftover() {
    pollfd fd{report_, POLLIN, 0};
    while (::poll(&fd, 1, 0) == 0) read_some(50);
    char r[3];
    if (::read(report_, r, 3) != 3 || r[0] != 'l') return -1;
    return static_cast<unsigned char>(r[2]);
  }

 private:
  [[noreturn]] static void run_device(int report, bool report_leftover, const char* term) {
    ::setenv("TERM", term, 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    try {
      TerminalDevice device;
      ScreenCells menu;
      for (std::size_t i = 0; i < menu_text.size(); ++i)
        menu.at(2, 3 + static_cast<int>(i)).code = static_cast<std::uint8_t>(menu_text[i]);
      device.show(menu, CursorView{});
      for (;;) {
        const KeyPress press = *device.wait_press(std::nullopt);
        const char kinds[] = {'o', 'e', 'b'};
        const char r[3] = {press.entry ? 'k' : 'm',
                           press.entry ? kinds[static_cast<int>(press.entry->kind)] : '-',
                           static_cast<char>(press.entry ? press.entry->code : 0)};
        if (::write(report, r, 3) != 3) ::_exit(4);
        if (press.entry == KeyEntry::ordinary(27)) break;
      }
      device.finish();
      if (report_leftover) {
        // Read as a shell's line editor reads, byte by byte: a line
        // discipline waiting for a whole line would hide what came.
        termios shell{};
        ::tcgetattr(STDIN_FILENO, &shell);
        shell.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &shell);
        pollfd in{STDIN_FILENO, POLLIN, 0};
        char bytes[255];
        const ssize_t n = ::poll(&in, 1, 300) > 0 ? ::read(STDIN_FILENO, bytes, sizeof bytes) : 0;
        const char r[3] = {'l', '-', static_cast<char>(n < 0 ? 0 : n)};
        if (::write(report, r, 3) != 3) ::_exit(4);
      }
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }

  // False once the device has gone and everything it wrote is read.
  bool read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0) return !(fd.revents & (POLLHUP | POLLERR));
    char bytes[4096];
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n <= 0) return n < 0 && errno == EAGAIN;
    written_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int report_ = -1;
  std::chrono::steady_clock::time_point started_;
  bool exited_ = false;
  std::string written_;
};

std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// The flags were pushed on the program's screen and popped once, before the
// device left it, with nothing pushed again after; the focus reports went on
// with every push and off before every pop.
void expect_pushed_and_popped(const std::string& w) {
  const std::size_t pushed = w.find(push);
  ASSERT_NE(pushed, std::string::npos) << "never pushed";
  EXPECT_GT(pushed, w.find(enter_screen)) << "pushed before the program's screen";
  const std::size_t popped = w.rfind(pop);
  ASSERT_NE(popped, std::string::npos) << "never popped";
  EXPECT_GT(popped, w.rfind(push));
  EXPECT_LT(popped, w.rfind(leave_screen)) << "popped after leaving the program's screen";
  EXPECT_EQ(count(w, push), count(w, pop));
  EXPECT_EQ(count(w, focus_on), count(w, push));
  EXPECT_EQ(count(w, focus_off), count(w, pop));
  EXPECT_GT(w.find(focus_on), pushed);
  EXPECT_GT(w.rfind(focus_off), w.rfind(focus_on));
  EXPECT_LT(w.rfind(focus_off), popped);
}

// Nothing of the protocol reached a terminal that does not speak it.
void expect_nothing_pushed(const std::string& w) {
  EXPECT_EQ(count(w, "\x1b[>"), 0u);
  EXPECT_EQ(count(w, pop), 0u);
  EXPECT_EQ(count(w, "\x1b[?1004"), 0u) << "focus reports asked of a terminal without the flags";
}

// With the flags pushed, a modifier pressed alone (its press and release
// `alone`) comes through as such and Esc ends the program, which pops the flags on its way out.
void expect_protocol_keys_then_the_flags_back(FakeTerminal& t, const char* alone) {
  t.send(alone);
  EXPECT_EQ(t.next_press(), "alone");
  t.send("\x1b[27u");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  t.ended();
  expect_pushed_and_popped(t.written());
}

TEST(TerminalDeviceOnAPty, ATerminalThatSpeaksTheProtocolGetsEveryKeyAndItsFlagsBack) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(keyboard_protocol::question)) << "the question was not asked";
  t.send(whole_keyboard_answer);
  ASSERT_TRUE(t.await(push));
  t.send("\x1b[57441;2u\x1b[57441;1:3u");  // Shift alone, pressed and let go
  EXPECT_EQ(t.next_press(), "alone");
  t.send("\x1b[57442;5u\x1b[99;5u\x1b[57442;1:3u");  // Ctrl+C: its Ctrl is not alone
  EXPECT_EQ(t.next_press(), "ordinary 3");
  t.send("\x1b[57362;5u");
  EXPECT_EQ(t.next_press(), "break 0");
  t.send("\x1b[27u");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  const int status = t.ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  expect_pushed_and_popped(t.written());
}

// Alt+Tab to another window: the window manager takes the Tab, and the
// terminal tells of Alt's press, of the focus going and of Alt's release.
TEST(TerminalDeviceOnAPty, AModifierHeldAsTheFocusWentIsNoPressAlone) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(keyboard_protocol::question));
  t.send(whole_keyboard_answer);
  ASSERT_TRUE(t.await(focus_on)) << "the focus reports were not switched on";
  t.send("\x1b[57443;3u\x1b[O\x1b[57443;1:3u");
  t.send("\x1b[I\x1b[97;;97u");
  EXPECT_EQ(t.next_press(), "ordinary 97") << "Alt let go after the focus went ended a wait";
  t.send("\x1b[57443;3u\x1b[57443;1:3u");
  EXPECT_EQ(t.next_press(), "alone") << "Alt tapped with the focus back";
  t.send("\x1b[27u");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  t.ended();
  expect_pushed_and_popped(t.written());
}

TEST(TerminalDeviceOnAPty, ATerminalThatAnswersOnlyTheAttributesIsLeftAsItIs) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(keyboard_protocol::question));
  t.send(attributes);
  t.send("a");
  EXPECT_EQ(t.next_press(), "ordinary 97");
  t.send("\x1b");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  t.ended();
  expect_nothing_pushed(t.written());
}

TEST(TerminalDeviceOnAPty, TheScreenIsDrawnBeforeTheAnswerWhichPushesTheFlagsWhenItComes) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(keyboard_protocol::question));
  const auto shown = t.await(menu_text);
  ASSERT_TRUE(shown) << "the screen waits for the answer";
  EXPECT_EQ(count(t.written(), push), 0u);
  t.send(whole_keyboard_answer);
  ASSERT_TRUE(t.await(push, *shown)) << "an answer after the first frame was not taken";
  expect_protocol_keys_then_the_flags_back(t, "\x1b[57441;2u\x1b[57441;1:3u");  // Shift alone
}

TEST(TerminalDeviceOnAPty, KeysTypedBeforeTheAnswerAreAllReadAsTheyWereSent) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(menu_text));
  t.send("ab\x1b[A");
  std::this_thread::sleep_for(20ms);
  t.send(whole_keyboard_answer);
  EXPECT_EQ(t.next_press(), "ordinary 97");
  EXPECT_EQ(t.next_press(), "ordinary 98");
  EXPECT_EQ(t.next_press(), "extended 72");
  ASSERT_TRUE(t.await(push)) << "the answer behind the keys was not taken";
  expect_protocol_keys_then_the_flags_back(t, "\x1b[57442;5u\x1b[57442;1:3u");  // Ctrl alone
}

TEST(TerminalDeviceOnAPty, ASilentTerminalGetsTheScreenAndItsKeysAsSoonAsAnAnsweringOne) {
  using std::chrono::steady_clock;
  // Far below the time after which an answer is no longer expected, and far
  // above what either start takes, however loaded the machine.
  constexpr auto bound = std::chrono::microseconds(keyboard_protocol::answer_timeout) / 2;
  steady_clock::duration answering_start{};
  {
    FakeTerminal t;
    ASSERT_TRUE(t.await(keyboard_protocol::question));
    t.send(attributes);
    ASSERT_TRUE(t.await(menu_text));
    answering_start = steady_clock::now() - t.started();
    t.send("\x1b");
    EXPECT_EQ(t.next_press(), "ordinary 27");
    t.ended();
  }
  FakeTerminal t;
  ASSERT_TRUE(t.await(menu_text));
  const auto silent_start = steady_clock::now() - t.started();
  EXPECT_LT(answering_start, bound);
  EXPECT_LT(silent_start, bound) << "the screen waited for an answer that never came";
  const auto typed = steady_clock::now();
  t.send("x");
  EXPECT_EQ(t.next_press(), "ordinary 120");
  EXPECT_LT(steady_clock::now() - typed, bound) << "a key waited for the answer";
  t.send("\x1b");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  t.ended();
  expect_nothing_pushed(t.written());
}

TEST(TerminalDeviceOnAPty, AnEndingSignalBeforeTheAnswerPushesAndPopsNothing) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(menu_text));
  ::kill(t.pid(), SIGTERM);
  // The answer still due is read before the terminal goes back to the shell.
  std::this_thread::sleep_for(50ms);
  t.send(whole_keyboard_answer);
  const int status = t.ended();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  expect_nothing_pushed(t.written());
  EXPECT_NE(t.written().find(leave_screen), std::string::npos);
}

TEST(TerminalDeviceOnAPty, AnAnswerStillDueAtTheEndIsNotLeftToTheShell) {
  FakeTerminal t(/*report_leftover=*/true);
  ASSERT_TRUE(t.await(menu_text));
  t.send("\x1b");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  std::this_thread::sleep_for(50ms);
  t.send(whole_keyboard_answer);
  EXPECT_EQ(t.leftover(), 0);
  t.ended();
  expect_nothing_pushed(t.written());
}

TEST(TerminalDeviceOnAPty, AnAnswerThatComesDuringASuspendPushesTheFlagsOnTheWayBack) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(menu_text));
  ::kill(t.pid(), SIGTSTP);
  std::this_thread::sleep_for(50ms);
  t.send(whole_keyboard_answer);
  const auto left = t.await(leave_screen);
  ASSERT_TRUE(left);
  ::kill(t.pid(), SIGCONT);
  const auto back = t.await(enter_screen, *left);
  ASSERT_TRUE(back);
  ASSERT_TRUE(t.await(push, *back)) << "not pushed on the program's screen";
  expect_protocol_keys_then_the_flags_back(t, "\x1b[57442;5u\x1b[57442;1:3u");  // Ctrl alone
}

TEST(TerminalDeviceOnAPty, AnEndingSignalPopsTheFlags) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(keyboard_protocol::question));
  t.send(whole_keyboard_answer);
  ASSERT_TRUE(t.await(push));
  ::kill(t.pid(), SIGTERM);
  const int status = t.ended();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  expect_pushed_and_popped(t.written());
}

TEST(TerminalDeviceOnAPty, ASuspendPopsTheFlagsAndTheContinuePushesThemAgain) {
  FakeTerminal t;
  ASSERT_TRUE(t.await(keyboard_protocol::question));
  t.send(whole_keyboard_answer);
  const auto pushed = t.await(push);
  ASSERT_TRUE(pushed);
  ::kill(t.pid(), SIGTSTP);
  const auto popped = t.await(pop, *pushed);
  ASSERT_TRUE(popped) << "not popped on the suspend";
  const auto left = t.await(leave_screen, *popped);
  ASSERT_TRUE(left);
  ::kill(t.pid(), SIGCONT);
  const auto back = t.await(enter_screen, *left);
  ASSERT_TRUE(back) << "the program's screen not entered again";
  ASSERT_TRUE(t.await(push, *back)) << "not pushed again on the program's screen";
  expect_protocol_keys_then_the_flags_back(
      t, "\x1b[57442;5u\x1b[57442;1:3u");  // Ctrl alone: the protocol is on again
}

TEST(TerminalDeviceOnAPty, KeyEventsSentBeforeThePopTookEffectAreNotLeftToTheShell) {
  FakeTerminal t(/*report_leftover=*/true);
  ASSERT_TRUE(t.await(keyboard_protocol::question));
  t.send(whole_keyboard_answer);
  const auto pushed = t.await(push);
  ASSERT_TRUE(pushed);
  t.send("\x1b[27u");
  EXPECT_EQ(t.next_press(), "ordinary 27");
  const auto popped = t.await(pop, *pushed);
  ASSERT_TRUE(popped);
  ASSERT_TRUE(t.await(keyboard_protocol::attributes_request, *popped))
      << "nothing marks the end of what came with the flags pushed";
  // Esc's release, sent by the terminal before it took the pop, comes late.
  std::this_thread::sleep_for(50ms);
  t.send("\x1b[27;1:3u");
  std::this_thread::sleep_for(50ms);
  t.send(attributes);
  EXPECT_EQ(t.leftover(), 0);
  t.ended();
  expect_pushed_and_popped(t.written());
}

// Terminals whose entries pad their strings with delays ($<5>): the padding
// is the library's to apply, never text on the user's screen.
TEST(TerminalDeviceOnAPty, NoPaddingIsWrittenAsTextAtTheEndOrOnASignal) {
  for (const char* term : {"vt100", "vt102", "vt220", "linux", "ansi"}) {
    for (const bool by_signal : {false, true}) {
      FakeTerminal t(false, term);
      ASSERT_TRUE(t.await(keyboard_protocol::question)) << term;
      t.send(attributes);
      ASSERT_TRUE(t.await(menu_text)) << term;
      if (by_signal)
        ::kill(t.pid(), SIGTERM);
      else
        t.send("\x1b");
      t.ended();
      const std::string& w = t.written();
      EXPECT_EQ(w.find("$<"), std::string::npos)
          << term << (by_signal ? " on SIGTERM" : " at the end") << ": "
          << w.substr(w.find("$<") - std::min<std::size_t>(w.find("$<"), 20), 40);
      if (!by_signal) {
        // The final frame ends with the cursor placed where the Console has it.
        EXPECT_TRUE(w.ends_with("\x1b[1;1H")) << term << ": " << w.substr(w.size() - 20);
      }
    }
  }
}

}  // namespace
}  // namespace vx
