// SPDX-License-Identifier: MIT
// The terminal front end measured through a pseudo-terminal, as a user's
// terminal emulator would see it: what the program writes and how fast.
//
//   build/terminal_pty [--idle-seconds N] [--keys N] [--starts N] [--paste BYTES]
//   build/terminal_pty --paste-only BYTES
//
// It starts build/voltamperix on an 80x25 pseudo-terminal with TERM=xterm-256color (or
// $VX_BENCH_TERM) and prints: the bytes of the first menu frame against the bytes of the glyphs it
// shows, the time from start to that frame, the same against build/bare_menu (a bare program on
// ncursesw drawing the same cells) in alternating starts, with the pseudo-terminal answering the
// device attributes question as terminals do and answering nothing, the bytes and the time from a
// key written to the screen updated for each typed digit, the time from Esc to the farewell, the
// peak resident memory, and the CPU time used while idle at the menu and at a prompt (the decibel
// value of option Q), and what a paste far longer than a line costs at that prompt: the time and
// CPU from its first byte to the break report after it, and the bells it rang.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "headless/replay.h"
#include "terminal/terminal_colours.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

std::string here() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<std::size_t>(n));
  return p.substr(0, p.rfind('/'));
}

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "terminal_pty: %s\n", why.c_str());
  std::exit(1);
}

struct Session {
  pid_t pid = -1;
  int master = -1;
  Clock::time_point started;
  std::string output;  // everything the program wrote
  // Answer each device attributes question, as a terminal without the
  // keyboard protocol would.
  bool answer_attributes = false;
  std::size_t asked_up_to = 0;

  Session(const std::string& program, const std::vector<std::string>& args, bool answering = false)
      : answer_attributes(answering) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    const char* term = std::getenv("VX_BENCH_TERM");
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    started = Clock::now();
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) die("forkpty failed");
    if (pid == 0) {
      setenv("TERM", term ? term : "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::vector<char*> argv;
      for (std::string& a : argv_text) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }

  // Reads what arrives within `timeout_ms`; returns the bytes and when the
  // first of them came.
  std::string read_some(int timeout_ms, Clock::time_point* first = nullptr) {
    std::string got;
    pollfd fd{master, POLLIN, 0};
    int wait = timeout_ms;
    for (;;) {
      if (poll(&fd, 1, wait) <= 0) break;
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      if (got.empty() && first) *first = Clock::now();
      got.append(buffer, static_cast<std::size_t>(n));
      wait = 0;
      if (answer_attributes) answer_questions(output + got);
    }
    output += got;
    return got;
  }

  void answer_questions(const std::string& so_far) {
    static const std::string question = "\x1b[c";
    for (std::size_t at = so_far.find(question, asked_up_to); at != std::string::npos;
         at = so_far.find(question, asked_up_to)) {
      write_key("\x1b[?62;22c");
      asked_up_to = at + question.size();
    }
  }

  // Ends it at once, when only its start was of interest.
  void kill_now() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
  }

  // Reads until `text` has come and the output has been quiet for `quiet_ms`;
  // returns the bytes and when the last of them came.
  std::string read_until(const std::string& text, int quiet_ms, Clock::time_point* last) {
    std::string got;
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    while (got.find(text) == std::string::npos) {
      if (Clock::now() > give_up) die("no \"" + text + "\" from the program");
      const std::string more = read_some(100);
      if (more.empty()) continue;
      got += more;
      if (last) *last = Clock::now();
    }
    for (;;) {
      const std::string more = read_some(quiet_ms);
      if (more.empty()) break;
      got += more;
      if (last) *last = Clock::now();
    }
    return got;
  }

  void write_key(const std::string& bytes) const {
    if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      die("write to the terminal failed");
  }

  double cpu_seconds() const {
    clockid_t clock;
    if (clock_getcpuclockid(pid, &clock) != 0) die("no CPU clock of the program");
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }

  // Waits for the end; returns the exit status and the peak resident memory
  // in kilobytes.
  std::pair<int, long> end() {
    int status = 0;
    rusage usage{};
    const auto give_up = Clock::now() + std::chrono::seconds(10);
    for (;;) {
      read_some(20);
      const pid_t done = wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) break;
      if (Clock::now() > give_up) {
        kill(pid, SIGKILL);
        die("the program did not end");
      }
    }
    close(master);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
  }
};

// The bytes of the glyphs of the menu as the Console holds it: of all 2000
// cells; of each row up to its last glyph, as the menu prints them; and of
// the cells that are not blank.
struct GlyphBytes {
  std::size_t all = 0, printed = 0, non_blank = 0;
};

GlyphBytes menu_glyph_bytes() {
  const vx::ReplayRun run = vx::replay("");
  GlyphBytes g;
  for (int r = 1; r <= vx::screen_rows; ++r) {
    std::size_t row = 0, up_to_last = 0;
    for (int c = 1; c <= vx::screen_columns; ++c) {
      const int code = run.device->display().at(r, c).code;
      const std::size_t n = vx::utf8_of(vx::cp437_glyphs[code]).size();
      row += n;
      if (code != 32 && code != 0) {
        g.non_blank += n;
        up_to_last = row;
      }
    }
    g.all += row;
    g.printed += up_to_last;
  }
  return g;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

double median(std::vector<double> v) {
  return percentile(std::move(v), 0.5);
}

// The menu's cells as bare_menu reads them, in a file of their own.
std::string write_menu_cells() {
  const vx::ReplayRun run = vx::replay("");
  std::string text;
  for (int r = 1; r <= vx::screen_rows; ++r) {
    std::string glyphs;
    for (int c = 1; c <= vx::screen_columns; ++c) {
      const vx::Cell& cell = run.device->display().at(r, c);
      char colours[3];
      std::snprintf(colours, sizeof colours, "%X%X", vx::terminal_colour(cell.fg),
                    vx::terminal_colour(cell.bg));
      text += colours;
      glyphs += vx::utf8_of(vx::cp437_glyphs[cell.code]);
    }
    text += " " + glyphs + "\n";
  }
  char path[] = "/tmp/vx-bare-menu.XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    die("cannot write the menu's cells");
  close(fd);
  return path;
}

// Starts each program `starts` times, in turn, and times each from its start
// to the last byte of its first full frame.
void compare_starts(const std::string& dir, int starts, bool answering) {
  const std::string cells = write_menu_cells();
  std::vector<double> program, bare;
  for (int i = 0; i < starts; ++i) {
    for (int which = 0; which < 2; ++which) {
      Session s(which == 0 ? dir + "/voltamperix" : dir + "/bare_menu",
                which == 0 ? std::vector<std::string>{} : std::vector<std::string>{cells},
                answering);
      Clock::time_point done{};
      s.read_until("[ESC] Exit", 20, &done);
      (which == 0 ? program : bare).push_back(micros_between(s.started, done));
      s.kill_now();
    }
  }
  unlink(cells.c_str());
  const double p = median(program), b = median(bare);
  std::printf(
      "start to first full frame, %s, %d alternating starts each: median %.2f ms, a bare"
      " ncursesw program drawing the same cells %.2f ms: %.2fx\n",
      answering ? "the pseudo-terminal answering the attributes" : "the pseudo-terminal silent",
      starts, p / 1e3, b / 1e3, p / b);
}

// A paste of `bytes` digits into the decibel prompt, written as a terminal
// writes a paste, as fast as the program takes it, then Ctrl+C.
void measure_paste(const std::string& dir, std::size_t bytes) {
  Session s(dir + "/voltamperix", {});
  s.read_until("[ESC] Exit", 20, nullptr);
  s.write_key("q");
  s.read_until("=Menu ?", 20, nullptr);
  s.write_key("p");
  s.read_until("dB value?", 50, nullptr);
  const double cpu_before = s.cpu_seconds();
  const auto started = Clock::now();
  std::string paste(bytes, '1');
  paste += '\x03';
  std::string got;
  std::size_t written = 0;
  const int flags = fcntl(s.master, F_GETFL);
  fcntl(s.master, F_SETFL, flags | O_NONBLOCK);
  const auto give_up = started + std::chrono::seconds(600);
  while (got.find("return to system") == std::string::npos) {
    if (Clock::now() > give_up) die("the paste was not taken in 600 s");
    pollfd fds{s.master, static_cast<short>(POLLIN | (written < paste.size() ? POLLOUT : 0)), 0};
    if (poll(&fds, 1, 1000) <= 0) continue;
    if (fds.revents & POLLOUT) {
      const ssize_t n = write(s.master, paste.data() + written,
                              std::min<std::size_t>(paste.size() - written, 65536));
      if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (fds.revents & POLLIN) {
      char buffer[65536];
      const ssize_t n = read(s.master, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const double seconds = micros_between(started, Clock::now()) / 1e6;
  const double cpu = s.cpu_seconds() - cpu_before;
  fcntl(s.master, F_SETFL, flags);
  const auto bells = std::count(got.begin(), got.end(), '\a');
  std::printf(
      "paste of %zu digits into a 255-character prompt, then Ctrl+C: %.3f s to the break report,"
      " %.3f s CPU, %ld bells, %zu bytes written back\n",
      bytes, seconds, cpu, static_cast<long>(bells), got.size());
  s.read_some(200);
  s.write_key(" ");
  s.end();
}

}  // namespace

int main(int argc, char** argv) {
  int idle_seconds = 10;
  int key_count = 2000;
  int compared_starts = 40;
  std::size_t paste_bytes = 1 << 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--paste") == 0) paste_bytes = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--paste-only") == 0) {
      measure_paste(here(), std::strtoul(argv[i + 1], nullptr, 10));
      return 0;
    }
    if (std::strcmp(argv[i], "--idle-seconds") == 0) idle_seconds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--keys") == 0) key_count = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--starts") == 0) compared_starts = std::atoi(argv[i + 1]);
  }
  const std::string dir = here();
  const char* term = std::getenv("VX_BENCH_TERM");
  std::printf("terminal: %s, 80x25 pseudo-terminal\n", term ? term : "xterm-256color");
  if (compared_starts > 0) {
    compare_starts(dir, compared_starts, true);
    compare_starts(dir, compared_starts, false);
  }

  // The menu: first frame, idle, Esc to the farewell.
  {
    Session s(dir + "/voltamperix", {});
    Clock::time_point last{};
    const std::string frame = s.read_until("[ESC] Exit", 50, &last);
    const GlyphBytes g = menu_glyph_bytes();
    const auto ratio = [&](std::size_t n) {
      return static_cast<double>(frame.size()) / static_cast<double>(n);
    };
    std::printf(
        "first menu frame: %zu bytes; glyph bytes of the rows as printed %zu (%.2fx),"
        " of all 2000 cells %zu (%.2fx), of the non-blank cells %zu (%.2fx)\n",
        frame.size(), g.printed, ratio(g.printed), g.all, ratio(g.all), g.non_blank,
        ratio(g.non_blank));
    std::vector<double> starts{micros_between(s.started, last)};
    for (int i = 0; i < 20; ++i) {
      Session again(dir + "/voltamperix", {});
      Clock::time_point done{};
      again.read_until("[ESC] Exit", 20, &done);
      starts.push_back(micros_between(again.started, done));
      again.write_key("\x1b");
      again.end();
    }
    // What starting any program through the pseudo-terminal costs here: a
    // program that prints the same last line at once.
    std::vector<double> spawns;
    for (int i = 0; i < 21; ++i) {
      Session echo("/bin/echo", {"[ESC] Exit"});
      Clock::time_point done{};
      echo.read_until("[ESC] Exit", 0, &done);
      spawns.push_back(micros_between(echo.started, done));
      echo.end();
    }
    std::printf(
        "start to first full menu frame: median %.2f ms, fastest %.2f ms (%zu starts);"
        " /bin/echo the same way: median %.2f ms, fastest %.2f ms\n",
        percentile(starts, 0.5) / 1e3, *std::min_element(starts.begin(), starts.end()) / 1e3,
        starts.size(), percentile(spawns, 0.5) / 1e3,
        *std::min_element(spawns.begin(), spawns.end()) / 1e3);

    const double cpu_before = s.cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const double cpu_idle = s.cpu_seconds() - cpu_before;
    std::printf("CPU while idle at the menu for %d s: %.3f ms\n", idle_seconds, cpu_idle * 1e3);

    // Keys that select nothing redraw the same menu: nothing to send.
    std::size_t redraw_bytes = 0;
    for (int i = 0; i < 100; ++i) {
      s.write_key("z");
      redraw_bytes += s.read_some(5).size();
    }
    s.read_some(50);
    std::printf("a key that selects nothing (menu redrawn): %.1f bytes\n",
                static_cast<double>(redraw_bytes) / 100.0);

    const auto esc_written = Clock::now();
    s.write_key("\x1b");
    Clock::time_point esc_last{};
    s.read_until("Thanks for using", 20, &esc_last);
    std::printf("Esc to farewell on the terminal: %.2f ms (the Esc timeout is 50 ms)\n",
                micros_between(esc_written, esc_last) / 1e3);
    const auto [status, peak_kb] = s.end();
    std::printf("menu session: exit status %d, peak resident memory %.2f MB\n", status,
                static_cast<double>(peak_kb) / 1024.0);
  }

  // A prompt, the decibel value of option Q: typed digits, idle.
  {
    Session s(dir + "/voltamperix", {});
    s.read_until("[ESC] Exit", 20, nullptr);
    s.write_key("q");
    s.read_until("=Menu ?", 20, nullptr);
    s.write_key("p");
    s.read_until("dB value?", 50, nullptr);
    std::vector<double> latencies;
    std::size_t digit_bytes = 0;
    int digits = 0;
    const int per_line = 30;  // typed, then taken back with Backspace
    while (digits < key_count) {
      for (int i = 0; i < per_line && digits < key_count; ++i, ++digits) {
        const std::string key(1, static_cast<char>('0' + digits % 10));
        const auto written = Clock::now();
        s.write_key(key);
        std::string got;
        while (got.find(key) == std::string::npos) got += s.read_some(1000);
        latencies.push_back(micros_between(written, Clock::now()));
        got += s.read_some(0);
        digit_bytes += got.size();
      }
      for (int i = 0; i < per_line; ++i) {
        s.write_key("\x7f");
        s.read_some(2);
      }
      s.read_some(5);
    }
    std::printf("typed digit at a prompt: %.2f bytes each (%d digits)\n",
                static_cast<double>(digit_bytes) / static_cast<double>(digits), digits);
    std::printf(
        "key written to screen updated: median %.1f us, 99th percentile %.1f us,"
        " max %.1f us\n",
        percentile(latencies, 0.5), percentile(latencies, 0.99),
        *std::max_element(latencies.begin(), latencies.end()));

    const double cpu_before = s.cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const double cpu_idle = s.cpu_seconds() - cpu_before;
    std::printf("CPU while idle at the prompt for %d s: %.3f ms\n", idle_seconds, cpu_idle * 1e3);
    s.write_key("\x03");  // the break report, then its final wait
    s.read_until("return to system", 400, nullptr);
    s.write_key(" ");
    const auto [status, peak_kb] = s.end();
    std::printf("prompt session: exit status %d, peak resident memory %.2f MB\n", status,
                static_cast<double>(peak_kb) / 1024.0);
  }
  if (paste_bytes > 0) measure_paste(dir, paste_bytes);
  return 0;
}
