// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace vx {

// What the program must give back to the user however it ends or stops: the
// user's screen and modes, the cursor's shape, the keyboard flags and the
// focus reports that go with them. Its own end, a lost terminal, SIGTERM,
// SIGHUP and SIGQUIT hand the terminal back; SIGTSTP hands it back and claims
// it again when the program continues.
//
// The handlers run what terminal_signals.cpp holds, and only that: all they
// reach is async-signal-safe, writing bytes prepared beforehand, setting the
// terminal's modes and reading what the terminal still owes. The device
// prepares what they need (`install`, `claim`) before any handler can run.
namespace terminal_signals {

// Why a handler woke the device, as bytes on the wake pipe.
inline constexpr char resized = 'W';
inline constexpr char to_repaint = 'R';  // the terminal is the program's again
inline constexpr char interrupted = 'I';

// Holds the handled signals off, notes the user's modes of `out_fd` and sets
// the handlers, before anything else changes the terminal. Returns the read
// end of the wake pipe; none (-1) where no pipe can be made, and then nothing
// is held off.
int install(int in_fd, int out_fd);

// The terminal is the program's, in the `program` modes: `enter` turns the
// user's screen into the program's, `leave` back, `shape_reset` gives the
// cursor its own shape again once the program has changed it. Every byte is
// written raw, so none may carry terminfo padding. The signals held off
// since `install` come in now and find all of it.
void claim(const termios& program, std::string_view leave, std::string_view enter,
           std::string_view shape_reset);

// The terminal could not be set up after `install`: the user's modes back,
// the signals let in, the pipe closed.
void abandon();

bool is_claimed();

// Writes to the terminal, whatever signals interrupt.
void write_out(std::string_view bytes);
// Gives the cursor a shape of the program's, which every way out undoes.
void write_cursor_shape(std::string_view bytes);

// The keyboard question went out: its device attributes answer is expected
// until `deadline_ns` on the monotonic clock, and read on the way out while
// it is.
void expect_keyboard_answer(std::int64_t deadline_ns);
void keyboard_answer_read();
bool keyboard_answer_due();
// Pushes the flags that have the terminal report every key, and switches on
// its focus reports, to be undone on every way out.
void push_keyboard_flags();

// Gives everything back, once, whoever calls first.
void hand_back();

// Closes the wake pipe: nothing is woken any more.
void uninstall();

std::int64_t monotonic_ns();

}  // namespace terminal_signals
}  // namespace vx
