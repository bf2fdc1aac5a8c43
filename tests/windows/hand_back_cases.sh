#!/usr/bin/env bash
# The console handed back as it was found, at every ending, in both of wine's
# consoles: a terminal pane (tmux) and wine's own console window (on a virtual
# X display). console_state.exe, standing in for the user's shell, records
# the console's state before the program and after it (buffer and window
# size, colours, cursor, modes), then writes a long listing and records
# whether its first line can be scrolled back to. Keys end the program in
# each of its ways.
#
#   hand_back_cases.sh terminal|window WINE PROGRAM CONSOLE_STATE
set -u
console=$1
wine=$2
program=$3
state_tool=$4

if [[ -z "$wine" ]] || ! command -v "$wine" >/dev/null 2>&1; then
  echo "SKIP: wine is not installed, so the console cannot be compared"
  exit 77
fi
needed=(tmux)
[[ $console == window ]] && needed=(Xvfb xdotool)
for tool in "${needed[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so wine's $console console cannot be driven"
    exit 77
  fi
done

export LC_ALL=C.UTF-8 WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-winback.XXXXXX")
socket="vx-back-${work##*.}"
export WINEPREFIX=$work/prefix
xvfb_pid=
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  [[ -n "${VX_KEEP:-}" ]] && return
  [[ $console == terminal ]] && tm kill-server >/dev/null 2>&1
  "${wine%64}server" -k >/dev/null 2>&1
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
case_name=setup
fail() {
  echo "FAIL [$console $case_name]: $*"
  if [[ $console == terminal ]]; then
    echo "--- pane:"
    tm capture-pane -p -t vx 2>/dev/null | sed 's/ *$//'
    echo "---"
  fi
  exit 1
}
wait_seconds=60  # wine starts slowly, and three programs start in each case
# shellcheck source=../support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/wait_until.sh"

cp "$program" "$work/voltamperix.exe"
cp "$state_tool" "$work/console_state.exe"
cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
set -g escape-time 0
CONF

if [[ $console == window ]]; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || fail "Xvfb did not start"
  export DISPLAY=:$(cat "$work/display")
fi
"$wine" wineboot -i >/dev/null 2>&1

# console_state.exe stands in for the user's shell: the state before, the
# program, the state after, a listing, then it waits for a key.
window_id=
start() {
  rm -f "$work"/{before,after,listing,done}.txt
  if [[ $console == terminal ]]; then
    tm kill-server >/dev/null 2>&1
    socket="vx-back-${work##*.}-$case_name"  # a server of its own for each case
    # Ctrl+C reaches the whole process group through the terminal: the
    # pane's shell must outlive it.
    tm new-session -d -s vx -x 80 -y 25 -c "$work" \
      sh -c 'trap : INT; "$@"; exec sleep 600' sh "$wine" console_state.exe . voltamperix.exe ||
      fail "tmux did not start"
  else
    (cd "$work" && "$wine" wineconsole console_state.exe . voltamperix.exe >/dev/null 2>&1 &)
  fi
  wait_until "the state before the program" test -s "$work/before.txt"
  if [[ $console == window ]]; then
    window_id=$(xdotool search --sync --onlyvisible --name . 2>/dev/null | tail -1)
    [[ -n "$window_id" ]] || fail "no console window"
    xdotool windowfocus --sync "$window_id" 2>/dev/null
  fi
  sleep 3  # the menu drawn and waiting
}
# Keys by tmux's names in the pane, by xdotool's in the window.
keys() {
  local k
  for k in "$@"; do
    if [[ $console == terminal ]]; then
      tm send-keys -t vx "$k"
    else
      xdotool key "$k"
    fi
    sleep 0.3
  done
}
compare() {  # compare TEXT: TEXT is what the ending left in a terminal pane
  wait_until "the program to end and the listing" test -s "$work/done.txt"
  if [[ $console == terminal ]]; then
    tm capture-pane -p -S - -t vx | grep -qF -- "$1" || fail "the ending did not show \"$1\""
  fi
  diff "$work/before.txt" "$work/after.txt" >"$work/diff" ||
    fail "the console is not as it was: $(tr '\n' ' ' <"$work/diff")"
  if [[ $console == terminal ]]; then
    # A console on a terminal keeps no scroll-back of its own: the
    # terminal's holds the listing. Its cursor must show.
    tm capture-pane -p -S - -t vx | grep -qx 'listing line 1' ||
      fail "the listing's first line is not in the terminal's scroll-back"
    [[ "$(tm display -p -t vx '#{cursor_flag}')" == 1 ]] || fail "the terminal's cursor is hidden"
    keys Enter
  else
    tr -d '\r' <"$work/listing.txt" | grep -qx 'listing_start_above_window 1' ||
      fail "a long listing afterwards cannot be scrolled back: $(tr '\n' ' ' <"$work/listing.txt")"
    keys Return
  fi
  echo "PASS [$console $case_name] $(grep -E '^(buffer|window)_(rows|columns) ' "$work/before.txt" |
    tr '\n' ' ')"
}

# The same endings in both consoles, with each console's names for the keys.
if [[ $console == terminal ]]; then
  esc=Escape enter=Enter ctrl_c=C-c
else
  esc=Escape enter=Return ctrl_c=ctrl+c
fi

case_name=farewell
start
keys "$esc"
compare "Thanks for using VoltAmperix"

case_name=error_report
start
keys o 1 "$enter" 1 "$enter"
sleep 1
keys x
compare "Overflow in module VOLTAMX1"

case_name=break_at_a_prompt
start
keys b 1 "$ctrl_c"
sleep 1
keys x
compare "=? 1*Break*"

case_name=ctrl_c_at_the_menu_and_in_the_final_wait
start
keys "$ctrl_c" b "$ctrl_c"
sleep 1
keys "$ctrl_c"
compare "=? *Break*"

if [[ $console == window ]]; then
  case_name=ctrl_break_at_a_prompt
  start
  keys b ctrl+Break
  sleep 1
  keys x
  compare "*Break*"
fi
