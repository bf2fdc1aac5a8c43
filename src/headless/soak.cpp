// SPDX-License-Identifier: MIT
#include "headless/soak.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "console/console.h"
#include "menu/program.h"

namespace vx {

namespace {

// Thrown by the device once every key has been fed.
struct KeysUsedUp {};

// What a failed check says; it ends the soak.
struct SoakFailure {
  std::string what;
};

// Keys are drawn evenly from this table by its size, so adding an entry is enough to have it fed,
// and repeating one would make it likelier.
constexpr std::uint8_t some_extended_keys[] = {
    scan::up,
    scan::down,
    scan::left,
    scan::right,
    scan::home,
    scan::end,
    scan::page_up,
    scan::page_down,
    scan::ins,
    scan::del,
    scan::f1,
    scan::f1 + 4,
    scan::f10,
    scan::f11,
    scan::f12,
    scan::shift_tab,
    scan::ctrl_left,
    scan::ctrl_right,
    scan::ctrl_end,
    scan::ctrl_home,
    scan::ctrl_page_up,
    scan::ctrl_page_down,
    scan::alt_1,
    scan::alt_equals,
    16,
    30,
    44,
    // Keys missing from the key table, which every read skips.
    scan::ctrl_up,
    scan::ctrl_down,
    scan::alt_enter,
    scan::alt_escape,
    scan::alt_left,
    76,
};

// Random keys, biased towards what moves through the program: menu letters,
// digits, Enter and Esc.
class KeyMaker {
 public:
  // The seed fixes the whole sequence. The device draws its timing from the same generator, so one
  // more draw anywhere changes every key after it.
  explicit KeyMaker(std::uint64_t seed) : random_(seed) {}

  KeyPress next() {
    // One roll from 0 to 999 picks the kind. The limits add up, so their order matters: menu
    // letters get 280 in 1000, number characters 520 - 280 = 240, and what is left after 990 gets
    // 10.
    const int roll = below(1000);
    if (roll < 280) {  // a menu letter, either case
      const char letter = static_cast<char>('a' + below(18));
      // The letters run from a to r, one for each menu option; 32 less is the capital in ASCII.
      return ordinary(below(2) ? letter : static_cast<char>(letter - 32));
    }
    // The bound must match the string's length: ten digits and eleven other characters, the blank
    // included.
    if (roll < 520) return ordinary("0123456789.-+eE&H%!# "[below(21)]);
    if (roll < 660) return ordinary(13);
    if (roll < 690) return ordinary(27);
    if (roll < 780) return ordinary(static_cast<char>(32 + below(224)));
    if (roll < 880)
      return KeyPress::of(
          KeyEntry::extended(some_extended_keys[below(std::size(some_extended_keys))]));
    if (roll < 960) {  // Ctrl with a letter; Ctrl+C is rarer
      const int code = 1 + below(26);
      // Three out of four draws of code 3 become code 1, which leaves Ctrl+C about 1 in 104 of
      // this band, so that it does not cut most runs short.
      return ordinary(static_cast<char>(code == 3 && below(4) ? 1 : code));
    }
    if (roll < 965) return KeyPress::of(KeyEntry::break_entry());
    if (roll < 990) return KeyPress::modifier_alone();
    return ordinary(static_cast<char>(28 + below(4)));
  }

  // Gives 0 to n - 1. n must not be 0, as the remainder would then be undefined.
  int below(std::size_t n) { return static_cast<int>(random_() % n); }

 private:
  static KeyPress ordinary(char c) {
    return KeyPress::of(KeyEntry::ordinary(static_cast<std::uint8_t>(c == 0 ? 1 : c)));
  }
  std::mt19937_64 random_;
};

class SoakDevice : public Device {
 public:
  // The figures and the step counter are held by reference and must outlive the device.
  SoakDevice(const SoakOptions& options, SoakFigures& figures, std::atomic<std::uint64_t>& steps)
      : keys_(options.seed), budget_(options.keys), figures_(figures), steps_(steps) {}

  void show(const ScreenCells& cells, const CursorView& cursor) override {
    // Counting the step is what tells the watchdog thread that the program still moves.
    ++steps_;
    if (cursor.row < 1 || cursor.row > screen_rows || cursor.column < 1 ||
        cursor.column > screen_columns)
      throw SoakFailure{"cursor outside the screen: row " + std::to_string(cursor.row) +
                        ", column " + std::to_string(cursor.column)};
    for (int r = 1; r <= screen_rows; ++r)
      for (int c = 1; c <= screen_columns; ++c) {
        const Cell& cell = cells.at(r, c);
        // Foregrounds may use all 16 colours, backgrounds only 0 to 7. The throw leaves through
        // the running program and is caught in soak().
        if (cell.fg > 15 || cell.bg > 7) throw SoakFailure{"a cell with colours out of range"};
      }
    // Kept only once every check has passed; the checks at the program's end read this copy.
    frame_ = cells;
  }

  std::optional<KeyPress> typed_ahead() override {
    ++steps_;
    // With the budget spent this only reports that nothing is waiting. The soak ends at the next
    // wait for a key instead. Otherwise one call in ten finds a key typed ahead.
    if (figures_.keys >= budget_ || keys_.below(10) != 0) return std::nullopt;
    return feed();
  }

  std::optional<KeyPress> wait_press(std::optional<Ticks> deadline) override {
    ++steps_;
    // The normal way out of the endless loop in soak(). The run it interrupts has been counted as
    // started but is counted under no ending.
    if (figures_.keys >= budget_) throw KeysUsedUp{};
    if (deadline) {
      const Ticks left = *deadline - now_;
      // A deadline already reached returns at once with no key. Otherwise one wait in three lets
      // the deadline pass, and the clock moves exactly onto it.
      if (left <= 0 || keys_.below(3) == 0) {
        pass(std::max<Ticks>(left, 0));
        return std::nullopt;
      }
      // Stays below the time left, so the key comes before the deadline: with 20 ticks left, 0 to
      // 19 pass.
      pass(keys_.below(static_cast<std::size_t>(left)));
    } else if (keys_.below(8) == 0) {
      pass(keys_.below(40));
    }
    return feed();
  }

  // Time here is simulated: it moves only when a wait or a pause adds ticks, so long pauses cost
  // no real time.
  Ticks now() override { return now_; }
  void pause(Ticks ticks) override { pass(ticks); }
  void bell() override { ++steps_; }
  void finish() override { finished_ = true; }

  const ScreenCells& frame() const { return frame_; }
  bool finished() const { return finished_; }
  // The device serves many runs. Without this reset, the flag of an earlier run would hide that a
  // later one never handed the display back.
  void start_run() { finished_ = false; }

 private:
  KeyPress feed() {
    ++figures_.keys;
    return keys_.next();
  }
  void pass(Ticks ticks) {
    now_ += ticks;
    figures_.ticks += static_cast<std::uint64_t>(ticks);
  }

  KeyMaker keys_;
  std::uint64_t budget_;
  SoakFigures& figures_;
  std::atomic<std::uint64_t>& steps_;
  ScreenCells frame_{};
  Ticks now_ = 0;
  bool finished_ = false;
};

// Gives the raw screen codes, one byte for each column, so texts compared with it must be in the
// same code and not in UTF-8.
std::string row_codes(const ScreenCells& cells, int row) {
  std::string out;
  for (int c = 1; c <= screen_columns; ++c) out.push_back(static_cast<char>(cells.at(row, c).code));
  return out;
}

// Looks at each row by itself, so a text broken across two rows is not found.
bool some_row_has(const ScreenCells& cells, std::string_view text) {
  for (int r = 1; r <= screen_rows; ++r)
    if (row_codes(cells, r).find(text) != std::string::npos) return true;
  return false;
}

// The rows read one after the other, for texts that may wrap at column 80.
bool screen_has(const ScreenCells& cells, std::string_view text) {
  std::string all;
  for (int r = 1; r <= screen_rows; ++r) all += row_codes(cells, r);
  return all.find(text) != std::string::npos;
}

// While Ctrl+T in a line entry has switched the function-key legend on, it
// stands on row 25 of every cleared screen, the farewell's too.
std::string legend_row() {
  std::string row(screen_columns, ' ');
  for (int key = 1; key <= 10; ++key) {
    const std::string number = std::to_string(key);
    // Each key has a field of eight columns: key 10 starts at index 72, and its two digits still
    // fit in the row of 80.
    std::copy(number.begin(), number.end(), row.begin() + (key - 1) * 8);
  }
  return row;
}

// Each ending leaves its own screen.
void check_ending(const ProgramEnded& end, const SoakDevice& device) {
  const ScreenCells& s = device.frame();
  if (!device.finished()) throw SoakFailure{"the program ended without handing the display back"};
  if (end.status != 0) {
    std::string message = "exit status ";
    message += std::to_string(end.status);
    throw SoakFailure{message};
  }
  switch (end.ending) {
    case Ending::normal:
      // Searching backwards from position 0 can match only there, which makes this a test of how
      // the row begins.
      if (row_codes(s, 1).rfind(farewell_line, 0) != 0)
        throw SoakFailure{"a normal end without the farewell line"};
      for (int r = 2; r <= screen_rows; ++r) {
        const std::string row = row_codes(s, r);
        if (row != std::string(screen_columns, ' ') && !(r == screen_rows && row == legend_row()))
          throw SoakFailure{"the farewell screen has more than its line"};
      }
      // The farewell has no final prompt, so it returns here, while both reports go on to the
      // check for it below.
      return;
    case Ending::error_report:
      if (!some_row_has(s, " in module VOLTAMX1 at address "))
        throw SoakFailure{"an error end without its report line"};
      break;
    case Ending::break_report:
      // "*Break*" is written at the edit position and wraps like typed text.
      if (!screen_has(s, "*Break*")) throw SoakFailure{"a break end without *Break*"};
      break;
  }
  if (!some_row_has(s, "Hit any key to return to system"))
    throw SoakFailure{"a report without the final prompt"};
}

}  // namespace

std::string SoakFigures::summary() const {
  char text[512];
  std::snprintf(text, sizeof text,
                "keys fed: %llu\ntimer ticks passed: %llu\nprogram runs: %llu\n"
                "endings: %llu farewell, %llu error report, %llu break report\ntime: %.2f s\n",
                static_cast<unsigned long long>(keys), static_cast<unsigned long long>(ticks),
                static_cast<unsigned long long>(runs), static_cast<unsigned long long>(farewells),
                static_cast<unsigned long long>(error_reports),
                static_cast<unsigned long long>(break_reports), seconds);
  // The failure text is added outside the fixed buffer, so a long message is not cut off.
  return std::string(text) +
         (failure.empty() ? "result: every check held\n" : "result: FAILED: " + failure + "\n");
}

SoakFigures soak(const SoakOptions& options) {
  SoakFigures figures;
  std::atomic<std::uint64_t> steps{0};
  std::atomic<bool> done{false};
  // A step that never reaches the device again is a hang: nothing can unwind
  // it, so the watchdog reports it and stops the process.
  std::thread watchdog([&] {
    // The time counts from the last poll that saw the counter move. The steady clock keeps a
    // change of the system time from looking like a hang.
    std::uint64_t seen = steps.load();
    auto since = std::chrono::steady_clock::now();
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::uint64_t now_steps = steps.load();
      const auto now = std::chrono::steady_clock::now();
      if (now_steps != seen) {
        seen = now_steps;
        since = now;
      } else if (std::chrono::duration<double>(now - since).count() > options.hang_seconds) {
        std::fprintf(stderr, "soak: the program hangs (no key read for %.0f s)\n",
                     options.hang_seconds);
        std::abort();
      }
    }
  });
  const auto started = std::chrono::steady_clock::now();
  // Built once, outside the loop, so the key budget, the random sequence and the clock carry on
  // from run to run, while the console and the program's values start afresh each time.
  SoakDevice device(options, figures, steps);
  try {
    for (;;) {
      Console console(device);
      ProgramValues values;
      device.start_run();
      ++figures.runs;
      const ProgramEnded end = run_program(console, values);
      check_ending(end, device);
      switch (end.ending) {
        case Ending::normal:
          ++figures.farewells;
          break;
        case Ending::error_report:
          ++figures.error_reports;
          break;
        case Ending::break_report:
          ++figures.break_reports;
          break;
      }
    }
  } catch (const KeysUsedUp&) {
  } catch (const SoakFailure& failure) {
    // A failure is recorded rather than passed on, so control still reaches the join below;
    // destroying a thread that was not joined would terminate the process.
    figures.failure = failure.what;
  } catch (const std::exception& e) {
    figures.failure = std::string("unexpected exception: ") + e.what();
  }
  figures.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Must come before the join, or the watchdog would loop for good. It notices after its current
  // sleep of at most about 50 ms, which the measured time leaves out.
  done = true;
  watchdog.join();
  return figures;
}

}  // namespace vx
