#!/usr/bin/env bash
# The terminal front end in a terminal that speaks the kitty keyboard
# protocol: kitty itself on a virtual X display of its own, its keys typed
# with xdotool as a keyboard would, its screen read back with kitty's remote
# control.
#
#   kitty_cases.sh CASE PROGRAM PROBE
#
# Skipped (status 77) where kitty, Xvfb or xdotool are missing, or where kitty
# cannot open its window on the virtual display.
set -u
case_name=$1
program=$2
probe=$3

skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in kitty Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed, so the kitty cases cannot run"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vx-kitty.XXXXXX")
socket="unix:$work/socket"
xvfb_pid=
kitty_pid=
cleanup() {
  [[ -n $kitty_pid ]] && kill "$kitty_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case_name]: $*"
  echo "--- screen:"
  screen
  echo "---"
  exit 1
}

# Starts the command; then writes down the terminal's modes before and after
# it, its exit status and the keyboard flags the terminal has once it ended
# (0 on both screens: the program popped what it pushed), and stays so that
# the screen can be read.
cat >"$work/run.sh" <<'EOF_RUN'
stty -g >"$VX_WORK/before"
"$@"
echo "status=$?"
stty -g >"$VX_WORK/after"
# The terminal keeps the flags of its two screens apart: both are asked.
saved=$(stty -g)
stty raw -echo
printf '\033[?u'
IFS= read -r -s -d u -t 5 main
printf '\033[?1049h\033[?u'
IFS= read -r -s -d u -t 5 alternate
printf '\033[?1049l'
stty "$saved"
echo "flags=${main##*\?},${alternate##*\?}"
: >"$VX_WORK/ended"
exec sleep 600
EOF_RUN

# The X display: Xvfb picks a free one and names it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
[[ -s "$work/display" ]] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

start() {  # start COMMAND...
  LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o allow_remote_control=yes --listen-on "$socket" \
    -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c \
    env VX_WORK="$work" LC_ALL=C.UTF-8 bash "$work/run.sh" "$@" >"$work/kitty.log" 2>&1 &
  kitty_pid=$!
  local deadline=$((SECONDS + 20))
  until screen >/dev/null 2>&1; do
    kill -0 "$kitty_pid" 2>/dev/null || skip "kitty cannot run here: $(tail -n 3 "$work/kitty.log")"
    ((SECONDS < deadline)) || skip "kitty did not open its window"
    sleep 0.1
  done
  window=$(xdotool search --sync --pid "$kitty_pid" | head -n 1)
  [[ -n $window ]] || fail "no kitty window"
  xdotool windowfocus --sync "$window"
}
screen() { kitty @ --to "$socket" get-text; }
row() { screen | sed -n "${1}p" | sed "s/ *$//"; }
shows() { screen | grep -qF -- "$1"; }
row_is() { [[ "$(row "$1")" == "$2" ]]; }
ended() { [[ -e "$work/ended" ]]; }
keys() { xdotool key --clearmodifiers "$@"; }

# shellcheck source=../support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/wait_until.sh"

# The program started and option K's result on the screen, which waits for
# any key; $result holds its line.
at_a_result() {
  start "$program"
  wait_until "the menu" shows "[ESC] Exit"
  keys k
  wait_until "the first question" shows "pico Farad:?"
  keys 1 0 0 0 Return 1 Return
  result="The resistance of the capacitor with that frequency is: 159235  Ohms"
  wait_until "the result" shows "$result"
}

expect_restored() {
  wait_until "the end" ended
  cmp -s "$work/before" "$work/after" ||
    fail "terminal modes changed: $(cat "$work/before") -> $(cat "$work/after")"
  shows "flags=0,0" || fail "the keyboard flags were not popped"
}

prompt="What is the value of the resistor (Ohm)   =?"

case $case_name in
  modifier_alone_ends_a_wait)
    start "$probe"
    wait_until "the question" shows "$prompt"
    keys 1 2
    # Alt with the keypad's 6 and 5 types code 65.
    xdotool keydown Alt_L key KP_6 key KP_5 keyup Alt_L
    wait_until "the typed text" row_is 3 "$prompt 12A"
    keys Return
    wait_until "the answer" row_is 4 "Typed: 12A"
    sleep 0.3
    ended && fail "the program ended before any key"
    # Shift pressed and let go, alone: a key press that enters nothing.
    xdotool key Shift_L
    wait_until "the end" ended
    row_is 4 "Typed: 12A" || fail "the last screen is not left on the terminal"
    row_is 5 "status=0" || fail "not status 0 after Shift alone"
    expect_restored
    ;;
  ctrl_pause_is_ctrl_break)
    start "$probe"
    wait_until "the question" shows "$prompt"
    keys 7
    wait_until "the typed digit" row_is 3 "$prompt 7"
    keys ctrl+Pause
    wait_until "the break report" shows "Hit any key to return to system"
    row_is 3 "$prompt 7*Break*" || fail "*Break* is not behind the typed digit"
    keys q
    wait_until "the end" ended
    shows "status=0" || fail "not status 0 after the break report"
    expect_restored
    ;;
  menu_and_esc)
    start "$program"
    wait_until "the menu" shows "[ESC] Exit"
    keys q
    wait_until "the decibel screen" shows "[ESC]=Menu ?"
    keys Escape
    wait_until "the menu again" shows "[ESC] Exit"
    keys Escape
    wait_until "the end" ended
    row_is 1 "Thanks for using VoltAmperix 1.1..." || fail "no farewell on row 1"
    row_is 2 "status=0" || fail "not status 0 below the farewell"
    expect_restored
    ;;
  cursor_shape_kept)
    # The user's own cursor, a blinking bar, is set before the program and
    # asked for after it (DECRQSS): the program, whose terminal entry names
    # no shapes here, sends none, so the bar is still there.
    cat >"$work/shaped.sh" <<'EOF_SHAPED'
printf '\033[5 q'
"$@"
status=$?
saved=$(stty -g)
stty raw -echo
printf '\033P$q q\033\\'
IFS= read -r -s -d '\' -t 5 reply
stty "$saved"
echo "shape=${reply#*r}"
exit $status
EOF_SHAPED
    start bash "$work/shaped.sh" "$probe"
    wait_until "the question" shows "$prompt"
    keys Insert 1
    wait_until "the typed digit" row_is 3 "$prompt 1"
    keys Return
    wait_until "the answer" row_is 4 "Typed: 1"
    keys q
    wait_until "the end" ended
    shows "shape=5 q" || fail "the user's cursor shape was not kept"
    expect_restored
    ;;
  copying_keeps_the_result)
    # A result's wait ends on any key, a modifier alone too; but the Ctrl and
    # Shift of the terminal's own copy keys are no press alone.
    at_a_result
    xdotool keydown Control_L keydown Shift_L key c keyup Shift_L keyup Control_L
    sleep 0.5
    shows "$result" || fail "the result went at the copy keys"
    # Ctrl pressed and let go, alone: the wait ends at its release.
    xdotool keydown Control_L
    sleep 0.3
    shows "$result" || fail "the result went while Ctrl was still held"
    xdotool keyup Control_L
    wait_until "the menu again" shows "[ESC] Exit"
    keys Escape
    wait_until "the end" ended
    expect_restored
    ;;
  focus_away_keeps_the_result)
    # Alt+Tab to another window: the window manager takes the Tab, so the
    # terminal sees Alt go down, the focus go and come back, and Alt let go.
    # That Alt was no press alone, and the result stays.
    at_a_result
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    [[ -n $root ]] || fail "no root window"
    xdotool keydown Alt_L
    sleep 0.2
    xdotool windowfocus --sync "$root"
    sleep 0.2
    xdotool windowfocus --sync "$window"
    sleep 0.2
    xdotool keyup Alt_L
    sleep 0.5
    shows "$result" || fail "the result went at an Alt held as the focus went"
    # Alt pressed and let go with the focus here: the wait ends.
    xdotool key Alt_L
    wait_until "the menu again" shows "[ESC] Exit"
    keys Escape
    wait_until "the end" ended
    expect_restored
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS [$case_name]"
