// SPDX-License-Identifier: MIT
// The program on a pseudo-terminal whose other end plays a terminal behind a
// hostile link: its answers come late, a byte at a time, cut short, or with
// strings nobody asked for. In every case the program must stay at its menu
// until a key is typed, and the key must still act.
//
//   voltamperix-answer-proxy CASE PROGRAM
//
// Exits 0 when the case holds, 1 with a line on what failed, 77 where no
// pseudo-terminal can be had.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view question = "\x1b[?u\x1b[c";
constexpr std::string_view push = "\x1b[>31u";
constexpr std::string_view menu_text = "[ESC] Exit";
constexpr std::string_view farewell = "Thanks for using";
constexpr std::string_view selected = "You selected";
constexpr std::string_view whole_keyboard_answer = "\x1b[?0u\x1b[?62;22c";
constexpr std::string_view attributes = "\x1b[?62;22c";

class Proxy {
 public:
  explicit Proxy(const char* program) {
    winsize size{25, 80, 0, 0};
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::puts("SKIP: no pseudo-terminal");
      std::exit(77);
    }
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::execl(program, program, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Proxy() {
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

  // Reads what the program writes until `bytes` show, or the limit passes.
  bool await(std::string_view bytes, std::chrono::milliseconds limit = 10s) {
    const auto until = Clock::now() + limit;
    while (written_.find(bytes) == std::string::npos) {
      if (Clock::now() >= until || !read_for(10ms)) return false;
    }
    return true;
  }

  // Reads what the program writes for `time`; false when it has ended.
  bool read_for(std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left <= 0ms) return alive();
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) > 0) {
        char bytes[4096];
        const ssize_t n = ::read(master_, bytes, sizeof bytes);
        if (n > 0) written_.append(bytes, static_cast<std::size_t>(n));
        if (n <= 0 && errno != EAGAIN) return alive();
      }
    }
  }

  // Everything the program wrote before it ended.
  void drain() {
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0) return;
      char bytes[4096];
      const ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) return;
      written_.append(bytes, static_cast<std::size_t>(n));
    }
  }

  void send(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::puts("FAIL: the program's terminal took no bytes");
      std::exit(1);
    }
  }

  // Each byte on its own, `gap` after the one before, reading meanwhile.
  void send_spaced(std::string_view bytes, std::chrono::milliseconds gap) {
    for (char b : bytes) {
      send(std::string_view(&b, 1));
      read_for(gap);
    }
  }

  bool alive() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = status;
      return false;
    }
    return true;
  }

  // Reads until the program ends, within the limit; its exit status or -1.
  int ended(std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (alive() && Clock::now() < until) read_for(20ms);
    if (!ended_) return -1;
    drain();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

  const std::string& written() const { return written_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string written_;
};

[[noreturn]] void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::exit(1);
}

// The program is still at its menu: running, nothing selected, no farewell.
void expect_at_the_menu(Proxy& p, const char* when) {
  if (!p.read_for(1s)) fail(std::string("the program ended by itself ") + when);
  if (p.written().find(selected) != std::string::npos)
    fail(std::string("an option was selected ") + when);
  if (p.written().find(farewell) != std::string::npos)
    fail(std::string("the farewell was shown ") + when);
}

// X typed at the menu ends the program with its farewell.
void expect_a_key_still_acts(Proxy& p) {
  // With the flags pushed, the terminal reports the key by its number.
  p.send(p.written().find(push) != std::string::npos ? "\x1b[120;;120u\x1b[120;1:3u" : "x");
  const int status = p.ended(5s);
  if (status != 0)
    fail("X at the menu did not end the program (status " + std::to_string(status) + ")");
  if (p.written().find(farewell) == std::string::npos) fail("no farewell after X");
}

const std::map<std::string, std::function<void(Proxy&)>> cases = {
    // The link leaves 300 ms between every two bytes of the answer.
    {"spaced_answer",
     [](Proxy& p) {
       p.send_spaced(whole_keyboard_answer, 300ms);
       expect_at_the_menu(p, "after an answer spaced 300 ms a byte");
     }},
    // The link delays every byte by 1.5 s: the answer comes after the program
    // has stopped expecting it, and still is no key.
    {"delayed_answer",
     [](Proxy& p) {
       p.read_for(1500ms);
       p.send(whole_keyboard_answer);
       expect_at_the_menu(p, "after an answer 1.5 s late");
     }},
    // Late and spaced at once.
    {"delayed_and_spaced_answer",
     [](Proxy& p) {
       p.read_for(1500ms);
       p.send_spaced(attributes, 300ms);
       expect_at_the_menu(p, "after an answer 1.5 s late, spaced 300 ms a byte");
     }},
    // Strings the program never asked for, whole and a byte at a time.
    {"unasked_strings",
     [](Proxy& p) {
       p.send(whole_keyboard_answer);
       p.await(push, 2s);
       p.send("\x1b]11;rgb:0000/0000/0000\x1b\\");
       p.send("\x1bP1$r0m\x1b\\");
       p.send("\x1b]10;rgb:ffff/ffff/ffff\a");
       p.send_spaced("\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\", 20ms);
       p.send("\x1b_Gi=31;OK\x1b\\\x1b^note\x1b\\");
       expect_at_the_menu(p, "after unasked OSC, DCS, APC and PM strings");
     }},
    // The answer cut short, and a key typed soon after it: the key is kept.
    {"answer_cut_short",
     [](Proxy& p) {
       p.send("\x1b[?");
       expect_at_the_menu(p, "after an answer cut short");
     }},
    {"answer_cut_short_then_a_key",
     [](Proxy& p) {
       p.send("\x1b[?");
       p.read_for(300ms);
     }},
    {"answer_cut_short_then_a_key_at_once",
     [](Proxy& p) {
       p.send("\x1b[?");
       p.read_for(5ms);
     }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !cases.count(argv[1])) {
    std::fprintf(stderr, "usage: voltamperix-answer-proxy CASE PROGRAM\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  Proxy p(argv[2]);
  if (!p.await(question)) fail("the program asked nothing");
  if (!p.await(menu_text)) fail("no menu");
  cases.at(argv[1])(p);
  expect_a_key_still_acts(p);
  std::puts("PASS");
  return 0;
}
