#!/usr/bin/env bash
# The Windows program in wine's own console window on a virtual X display,
# keys typed with xdotool as a keyboard would: what a terminal pane cannot
# send. The window's text cannot be read back here, so each case is built so
# that the program ends only if the key did what it must.
#
#   x_console_cases.sh WINE PROGRAM
#
# The cases share one display and a wine prefix of their own: wine draws its
# windows on the display its desktop started with, and a prefix that served
# the terminal cases has its desktop without one.
set -u
wine=$1
program=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so wine's console window cannot be driven"
    exit 77
  fi
done
if [[ -z "$wine" ]] || ! command -v "$wine" >/dev/null 2>&1; then
  echo "SKIP: wine is not installed, so the Windows console window cases cannot run"
  exit 77
fi

export WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-winx.XXXXXX")
export WINEPREFIX=$work/prefix
xvfb_pid=
cleanup() {
  "${wine%64}server" -k >/dev/null 2>&1
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
case_name=setup
fail() {
  echo "FAIL [$case_name]: $*"
  exit 1
}

# The display's pixels in a file of their own (-fbdir), to watch for a
# blinking cursor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -fbdir "$work" 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
"$wine" wineboot -i >/dev/null 2>&1

start() {
  rm -f "$work/status"
  (
    "$wine" wineconsole "$program" 2>/dev/null
    echo $? >"$work/status"
  ) &
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --name voltamperix | head -1)
  [[ -n "$window" ]] || fail "no console window"
  xdotool windowfocus --sync "$window"
  sleep 1  # the menu drawn and waiting
}
type_keys() {  # type_keys KEY...: each pressed and let go, a moment apart
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.3
  done
}
expect_end() {
  local deadline=$((SECONDS + 30))
  until [[ -s "$work/status" ]]; do
    ((SECONDS < deadline)) || fail "$1"
    sleep 0.1
  done
  [[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status"), expected 0"
  echo "PASS [$case_name]"
}

still_for() {  # still_for SECONDS: the display unchanged all that time
  local end=$((SECONDS + $1))
  cp "$work/Xvfb_screen0" "$work/first"
  while ((SECONDS < end)); do
    sleep 0.1
    cmp -s "$work/Xvfb_screen0" "$work/first" || return 1
  done
}

# The menu shows no cursor, from the first frame on (a blinking cursor
# changes the display within a second); at a prompt the same watch sees the
# cursor blink.
case_name=no_cursor_at_menu
start
still_for 2 || fail "a cursor blinks on the first menu"
type_keys b
still_for 2 && fail "no cursor blinks at the prompt, so the watch cannot see one"
type_keys 1 Return 1 Return x Escape
expect_end "option B and Esc did not end the program"

# Option K's result waits for any press: Shift alone ends it and leaves
# nothing behind, so the Esc after it ends the program at the menu. Had Shift
# done nothing, the Esc would end the wait and be dropped there.
case_name=shift_alone
start
type_keys k 1 0 0 0 Return 1 0 0 0 Return
type_keys Shift_L Escape
expect_end "Shift alone did not end the wait after the result"

# Ctrl held is no press until it is let go, and then none if a key went down
# meanwhile: Ctrl+Esc ends option K's result wait (as Esc would), and the
# program waits at the menu until the x. Had Ctrl going down ended the wait,
# the Esc would end the program at the menu.
case_name=ctrl_counts_at_its_release
start
type_keys k 1 0 0 0 Return 1 0 0 0 Return
xdotool keydown Control_L
sleep 0.3
type_keys Escape
xdotool keyup Control_L
sleep 2
[[ -s "$work/status" ]] && fail "Ctrl going down ended the result's wait"
type_keys x
expect_end "x at the menu did not end the program"

# Ctrl+Break at a prompt: the break report; the key after its short pause ends
# the program (typed into the entry instead, it would not).
case_name=ctrl_break
start
type_keys b 1 ctrl+Break
sleep 1
type_keys x
expect_end "Ctrl+Break at the prompt did not give the break report"
