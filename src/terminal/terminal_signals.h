#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace vx {

// What the program must give back to the user however it ends or stops: the
// user's screen and modes, the cursor's shape, the keyboard flags. Its own
// end, a lost terminal, SIGTERM, SIGHUP and SIGQUIT hand the terminal back;
// SIGTSTP hands it back and takes it again when the program continues.
//
// The handlers run what terminal_signals.cpp holds, and only that: all they
// reach is async-signal-safe, writing bytes prepared beforehand, setting the
// terminal's modes and reading what the terminal still owes. The device
// prepares what is held (`install`, `take`) before any handler needs it.
namespace terminal_signals {

// Why a handler woke the device, as bytes on the wake pipe.
inline constexpr char resized = 'W';
inline constexpr char to_repaint = 'R';  // the terminal is the program's again
inline constexpr char interrupted = 'I';

// Notes the user's modes of `out_fd` and sets the handlers, before anything
// else changes the terminal. Returns the read end of the wake pipe; none
// (-1) where no pipe can be made.
int install(int in_fd, int out_fd);

// The terminal is the program's, in the `program` modes: `enter` takes the
// user's screen to the program's, `leave` back, `shape_reset` gives the
// cursor its own shape again once the program has changed it.
void take(const termios& program, std::string_view leave, std::string_view enter,
          std::string_view shape_reset);

bool is_taken();

// Writes to the terminal, whatever signals interrupt.
void write_out(std::string_view bytes);
void cursor_shape_changed();

// The keyboard question went out: its device attributes answer is expected
// until `deadline_ns` on the monotonic clock, and read on the way out while
// it is.
void expect_keyboard_answer(std::int64_t deadline_ns);
void keyboard_answer_read();
bool keyboard_answer_due();
// Pushes the flags that have the terminal report every key, to be popped on
// every way out.
void push_keyboard_flags();

// Gives everything back, once, whoever calls first.
void hand_back();

// Closes the wake pipe: nothing is woken any more.
void uninstall();

std::int64_t monotonic_ns();

}  // namespace terminal_signals
}  // namespace vx
