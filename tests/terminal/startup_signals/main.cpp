// SPDX-License-Identifier: MIT
// Starts the terminal program again and again and sends it one signal a fixed
// time after the start, then compares the terminal before and after: its
// modes, the alternate screen, the cursor, the keypad, the keyboard flags and
// the focus reports.
//
//   startup_signals pty|here PROGRAM FROM_US TO_US STEP_US RUNS [SIGNALS]
//
// pty:  the program runs on a pseudo-terminal this harness plays, answering
//       the device attributes question as a terminal would; what the program
//       wrote is read back as a terminal would take it.
// here: the program runs on this harness's own terminal, a tmux pane, whose
//       state tmux itself reports.
// SIGNALS is a comma-separated list of TERM, HUP, INT, QUIT and TSTP (all by
// default). Prints one row per signal, one column per delay, the failures in
// each cell; the exit status is 1 when any run failed.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool here_mode = false;
int master_fd = -1;  // pty mode: the terminal's side
int tty_fd = -1;     // the program's side

std::int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void sleep_until(std::int64_t ns) {
  timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What a terminal makes of the program's bytes, as far as the comparison
// goes; a leave that was never entered counts as a fault of its own.
struct Screen {
  int alternate = 0;
  int cursor_hidden = 0;
  int keypad = 0;
  int flags_pushed = 0;
  int focus_reports = 0;
  bool shape_changed = false;
  std::string faults;

  void take(std::string_view w) {
    const auto at = [&](std::size_t i, std::string_view s) { return w.substr(i, s.size()) == s; };
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] != '\x1b') continue;
      if (at(i, "\x1b[?1049h")) {
        alternate = 1;
      } else if (at(i, "\x1b[?1049l")) {
        if (!alternate) faults += " left-unentered-screen";
        alternate = 0;
      } else if (at(i, "\x1b[?25l")) {
        cursor_hidden = 1;
      } else if (at(i, "\x1b[?25h") || at(i, "\x1b[?12;25h")) {
        cursor_hidden = 0;
      } else if (at(i, "\x1b[?1004h")) {
        focus_reports = 1;
      } else if (at(i, "\x1b[?1004l")) {
        // Switched off only where the program switched them on: the user
        // may have them on for a program of their own.
        if (!focus_reports) faults += " focus-reports-off-unasked";
        focus_reports = 0;
      } else if (at(i, "\x1b[?1h")) {
        keypad = 1;
      } else if (at(i, "\x1b[?1l")) {
        keypad = 0;
      } else if (at(i, "\x1b[>") && w.find('u', i) != std::string_view::npos &&
                 w.find('u', i) < i + 8) {
        ++flags_pushed;
      } else if (at(i, "\x1b[<u")) {
        if (flags_pushed == 0) faults += " popped-unpushed";
        --flags_pushed;
      } else if (i + 4 < w.size() && w[i + 1] == '[' && w[i + 3] == ' ' && w[i + 4] == 'q') {
        shape_changed = w[i + 2] != '0';
      }
    }
  }
  std::string differences() const {
    std::string d = faults;
    if (alternate) d += " alternate-screen";
    if (cursor_hidden) d += " cursor-hidden";
    if (keypad) d += " keypad";
    if (flags_pushed) d += " keyboard-flags";
    if (focus_reports) d += " focus-reports";
    if (shape_changed) d += " cursor-shape";
    return d;
  }
};

// pty mode: everything the program wrote, the device attributes questions
// answered as a terminal that speaks the kitty keyboard protocol.
struct Terminal {
  std::string written;
  std::size_t answered_to = 0;
  void pump(int timeout_ms) {
    pollfd fd{master_fd, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return;
    char bytes[4096];
    const ssize_t n = read(master_fd, bytes, sizeof bytes);
    if (n <= 0) return;
    written.append(bytes, static_cast<std::size_t>(n));
    for (std::size_t at; (at = written.find("\x1b[c", answered_to)) != std::string::npos;) {
      const bool question = at >= 4 && written.compare(at - 4, 4, "\x1b[?u") == 0;
      const std::string_view answer = question ? "\x1b[?0u\x1b[?62;22c" : "\x1b[?62;22c";
      [[maybe_unused]] const ssize_t w = write(master_fd, answer.data(), answer.size());
      answered_to = at + 3;
    }
  }
};

// here mode: the pane's state as tmux reports it.
std::string pane_state() {
  const char* pane = std::getenv("TMUX_PANE");
  const std::string command =
      std::string("tmux display-message -p -t '") + (pane ? pane : "") +
      "' '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag} #{cursor_x} "
      "#{cursor_y}'";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
  }
  return out;
}

// The terminal's state differs from what it was before the run: a list of
// what differs, or empty.
std::string compare(const termios& before_modes, const std::string& before_pane, Terminal& t) {
  std::string d;
  termios after{};
  tcgetattr(tty_fd, &after);
  if (!same_modes(before_modes, after)) d += " modes";
  if (here_mode) {
    // tmux may still be reading what the program wrote.
    std::string state;
    for (int i = 0; i < 40 && (state = pane_state()) != before_pane; ++i) usleep(5000);
    if (state != before_pane) d += " pane:" + state.substr(0, state.size() - 1);
  } else {
    t.pump(0);
    Screen s;
    s.take(t.written);
    d += s.differences();
  }
  return d;
}

// Waits for the child to end or stop, reading what it writes meanwhile.
std::optional<int> await_child(pid_t pid, Terminal& t, int limit_ms, bool stops_count) {
  const std::int64_t until = now_ns() + std::int64_t{limit_ms} * 1'000'000;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, stops_count ? WUNTRACED | WNOHANG : WNOHANG);
    if (r == pid) return status;
    if (now_ns() >= until) return std::nullopt;
    if (here_mode)
      usleep(1000);
    else
      t.pump(1);
  }
}

void make_foreground(pid_t group) {
  if (here_mode) tcsetpgrp(tty_fd, group);
}

std::string run_once(const char* program, int signal_number, std::int64_t delay_ns) {
  termios before{};
  tcgetattr(tty_fd, &before);
  const std::string before_pane = here_mode ? pane_state() : "";
  Terminal t;
  if (!here_mode) {
    tcflush(tty_fd, TCIOFLUSH);
    Terminal stale;
    stale.pump(0);
  }
  const std::int64_t start = now_ns();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGCONT}) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!here_mode) {
      dup2(tty_fd, 0);
      dup2(tty_fd, 1);
      dup2(tty_fd, 2);
      close(master_fd);
      setenv("TERM", "xterm-256color", 1);
    }
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  make_foreground(pid);
  sleep_until(start + delay_ns);
  kill(pid, signal_number);

  std::string faults;
  std::optional<int> status;
  if (signal_number == SIGTSTP) {
    status = await_child(pid, t, 5000, true);
    if (status && WIFSTOPPED(*status)) {
      make_foreground(getpgrp());
      const std::string d = compare(before, before_pane, t);
      if (!d.empty()) faults += " stopped:" + d;
      make_foreground(pid);
      kill(pid, SIGCONT);
      status.reset();
    }
  }
  if (signal_number == SIGINT || signal_number == SIGTSTP) {
    // An interrupt is a key to the program, and a continued program runs on:
    // it is ended once it has had time to take the terminal again.
    if (!status) status = await_child(pid, t, 30, false);
    if (!status) kill(pid, SIGTERM);
  }
  if (!status) status = await_child(pid, t, 5000, false);
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    faults += " did-not-end";
  }
  make_foreground(getpgrp());
  const std::string d = compare(before, before_pane, t);
  if (!d.empty()) faults += " ended:" + d;
  if (!d.empty() || faults.find("stopped") != std::string::npos) {
    // Each run starts from the same terminal.
    tcsetattr(tty_fd, TCSANOW, &before);
    if (here_mode) {
      const char reset[] = "\x1b[?1049l\x1b[?25h\x1b[?1l\x1b>";
      [[maybe_unused]] const ssize_t w = write(tty_fd, reset, sizeof reset - 1);
    }
  }
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fputs("usage: startup_signals pty|here PROGRAM FROM_US TO_US STEP_US RUNS [SIGNALS]\n",
               stderr);
    return 2;
  }
  here_mode = std::strcmp(argv[1], "here") == 0;
  const char* program = argv[2];
  const long from = std::atol(argv[3]), to = std::atol(argv[4]), step = std::atol(argv[5]);
  const int runs = std::atoi(argv[6]);
  const std::map<std::string, int> names = {
      {"TERM", SIGTERM}, {"HUP", SIGHUP},  {"INT", SIGINT}, {"QUIT", SIGQUIT},
      {"TSTP", SIGTSTP}, {"KILL", SIGKILL}};  // nothing is handed back: the harness must see it
  std::vector<std::string> chosen;
  std::string list = argc > 7 ? argv[7] : "TERM,HUP,INT,QUIT,TSTP";
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    chosen.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  signal(SIGTTOU, SIG_IGN);  // giving the terminal back to the harness's own group
  if (here_mode) {
    tty_fd = STDIN_FILENO;
  } else {
    winsize size{25, 80, 0, 0};
    if (openpty(&master_fd, &tty_fd, nullptr, nullptr, &size) != 0) return 2;
  }

  std::string report = "signal";
  for (long d = from; d <= to; d += step) {
    report += ' ';
    report += std::to_string(d);
  }
  report += "  (delay in microseconds; failed runs of " + std::to_string(runs) + ")\n";
  int total_failed = 0, total_runs = 0;
  std::string details;
  for (const std::string& name : chosen) {
    const auto found = names.find(name);
    if (found == names.end()) return 2;
    report += name;
    for (long d = from; d <= to; d += step) {
      int failed = 0;
      for (int r = 0; r < runs; ++r) {
        const std::string f = run_once(program, found->second, std::int64_t{d} * 1000);
        ++total_runs;
        if (!f.empty()) {
          ++failed;
          details += name + " at " + std::to_string(d) + " us:" + f + "\n";
        }
      }
      total_failed += failed;
      report += ' ';
      report += std::to_string(failed);
    }
    report += "\n";
  }
  // In a pane the table goes to a file the caller names, the pane being
  // the terminal under test.
  const char* out_path = std::getenv("VX_REPORT");
  FILE* out = out_path ? std::fopen(out_path, "w") : stdout;
  if (!out) return 2;
  std::fprintf(out, "%s%s%d of %d runs failed\n", report.c_str(), details.c_str(), total_failed,
               total_runs);
  if (out != stdout) std::fclose(out);
  return total_failed == 0 ? 0 : 1;
}
