#!/usr/bin/env bash
# The Windows program on wine's console in a detached tmux pane: keys sent
# with send-keys, the pane read back with its colours and compared with what
# the replay tool gives for the same keys (the Linux expectations).
#
#   console_cases.sh CASE WINE PROGRAM REPLAY
#
# Wine's console in a terminal pane passes no modifier pressed alone and no
# Ctrl+Break (x_console_cases.sh sends those to wine's own console window),
# and does not follow a resized pane (the unit tests of the device cover
# those). Its standard output follows whichever buffer is shown, so the
# device shows the user's buffer again by a handle of its own: the ending
# cases check that what the user's window held is there, the last screen
# stands in it once, and the terminal's cursor shows.
set -u
case_name=$1
wine=$2
program=$3
replay=$4

if [[ -z "$wine" ]] || ! command -v "$wine" >/dev/null 2>&1; then
  echo "SKIP: wine is not installed, so the Windows console cases cannot run"
  exit 77
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed, so the Windows console cases cannot run"
  exit 77
fi

export LC_ALL=C.UTF-8 WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-wincon.XXXXXX")
socket="vx-win-${work##*.}"
own_prefix=
if [[ -z "${WINEPREFIX:-}" ]]; then  # a run of its own: a prefix of its own
  export WINEPREFIX=$work/prefix
  own_prefix=1
fi
cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
set -g escape-time 0
CONF
# Ctrl+C reaches the whole process group through the terminal: the shell
# must outlive it to write down the status (a handler of its own, which the
# program does not inherit, unlike an ignored signal).
cat >"$work/run.sh" <<'RUN'
trap : INT
"$@"
echo $? >"$VX_WORK/status"
exec sleep 600
RUN

tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  [[ -n "${VX_KEEP:-}" ]] && return
  tm kill-server >/dev/null 2>&1
  [[ -n "$own_prefix" ]] && WINEPREFIX=$work/prefix "${wine%64}server" -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

pane_text() { tm capture-pane -p -t vx | sed 's/ *$//'; }
fail() {
  echo "FAIL [$case_name]: $*"
  echo "--- pane:"
  pane_text
  echo "---"
  exit 1
}
wait_seconds=30  # wine starts slowly
# shellcheck source=../support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/wait_until.sh"
shows() { pane_text | grep -qF -- "$1"; }
ended() { [[ -s "$work/status" ]]; }

start() {  # start COLUMNS ROWS [ARGUMENTS...]
  local columns=$1 rows=$2
  shift 2
  tm new-session -d -s vx -x "$columns" -y "$rows" \
    env VX_WORK="$work" sh "$work/run.sh" "$wine" "$program" "$@" || fail "tmux did not start"
}
keys() {
  local k
  for k in "$@"; do
    tm send-keys -t vx "$k"
    sleep 0.05
  done
}

# The replay tool's report for a key script, with the colours.
expect_script() {
  "$wine" "$replay" --attrs <<<"$1" 2>/dev/null | tr -d '\r' >"$work/report"
  head -25 "$work/report" | sed 's/ *$//' >"$work/expected_text"
}
same_text() { [[ "$(pane_text | head -"$1")" == "$(head -"$1" "$work/expected_text")" ]]; }

# The pane's colours as the report writes them: a line of foreground digits
# and one of background digits per row, in the PC's numbering (the terminal
# numbers red 1 and blue 4, the PC the other way round).
pc_of=(0 4 2 6 1 5 3 7)
hex=(0 1 2 3 4 5 6 7 8 9 a b c d e f)
pane_colours() {
  local fg=d bg=d line i n ch params
  while IFS= read -r line; do
    local fgs= bgs=
    i=0
    n=${#line}
    while ((i < n)); do
      ch=${line:i:1}
      if [[ $ch == $'\e' ]]; then
        params=${line:i+2}
        params=${params%%m*}
        i=$((i + 3 + ${#params}))
        local IFS=';' p
        for p in ${params:-0}; do
          case $p in
            0) fg=d bg=d ;;
            3[0-7]) fg=${pc_of[p - 30]} ;;
            9[0-7]) fg=$((${pc_of[p - 90]} + 8)) ;;
            4[0-7]) bg=${pc_of[p - 40]} ;;
            10[0-7]) bg=$((${pc_of[p - 100]} + 8)) ;;
          esac
        done
        unset IFS
        continue
      fi
      [[ $fg == d ]] && fgs+=d || fgs+=${hex[fg]}
      [[ $bg == d ]] && bgs+=d || bgs+=${hex[bg]}
      i=$((i + 1))
    done
    echo "$fgs"
    echo "$bgs"
  done < <(tm capture-pane -p -e -N -t vx)
}
expect_colours() {  # expect_colours ROWS [FIRST-ROW]: pane row 1 shows screen row FIRST-ROW
  local rows=$1 first=${2:-1} r=0 got
  mapfile -t got < <(pane_colours)
  while ((r < rows)); do
    local screen_row=$((first + r))
    local want_fg want_bg
    want_fg=$(sed -n "s/^ *$screen_row fg //p" "$work/report")
    want_bg=$(sed -n "s/^ *$screen_row bg //p" "$work/report")
    [[ "${got[2 * r]}" == "$want_fg" ]] ||
      fail "row $screen_row foregrounds: ${got[2 * r]}, expected $want_fg"
    [[ "${got[2 * r + 1]}" == "$want_bg" ]] ||
      fail "row $screen_row backgrounds: ${got[2 * r + 1]}, expected $want_bg"
    r=$((r + 1))
  done
}
expect_cursor() {  # the pane's cursor where the report has it
  local want got
  want=$(sed -n 's/^cursor: row \([0-9]*\), column \([0-9]*\).*/\1,\2/p' "$work/report")
  got=$(tm display -p -t vx '#{cursor_y},#{cursor_x}')
  got="$((${got%,*} + 1)),$((${got#*,} + 1))"
  [[ "$got" == "$want" ]] || fail "cursor at $got, expected $want"
}
farewell="Thanks for using VoltAmperix 1.1..."
shows_line() { pane_text | grep -qxF -- "$1"; }
expect_once() {  # the text on exactly one row of the pane
  local n
  n=$(pane_text | grep -cF -- "$1")
  [[ $n == 1 ]] || fail "\"$1\" on $n rows, expected 1"
}
expect_plain_below() {  # the rows below ROW hold nothing in colours
  local r=0 line
  while IFS= read -r line; do
    r=$((r + 1))
    ((r > $1)) || continue
    [[ "$line" != *$'\e['[0-9]* || "$line" == $'\e[0m'* && "${line#$'\e[0m'}" != *$'\e['* ]] ||
      fail "row $r is in colours: $(printf '%q' "$line")"
  done < <(tm capture-pane -p -e -N -t vx)
}
expect_status() {
  wait_until "the program to end" ended
  [[ "$(cat "$work/status")" == "$1" ]] || fail "exit status $(cat "$work/status"), expected $1"
}
# The terminal's cursor shows again once the program has ended.
expect_cursor_shown() {
  [[ "$(tm display -p -t vx '#{cursor_flag}')" == 1 ]] || fail "the cursor is hidden after the end"
}

case $case_name in
  menu)  # the glyphs ¶ and √, every cell's colours
    expect_script ""
    start 80 25
    wait_until "the menu" same_text 25
    expect_colours 25
    ;;
  rows_24)  # a window one row short shows rows 1 to 24
    expect_script ""
    start 80 24
    wait_until "the menu" same_text 24
    expect_colours 24
    ;;
  small_window)
    start 79 20
    wait_until "the size notice" shows "VoltAmperix needs a window of 80x24; this one is 79x20."
    ;;
  option_b)
    expect_script "b10<Enter>5<Enter>"
    start 80 25
    wait_until "the menu" shows "[ESC] Exit"
    keys b 1 0 Enter 5 Enter
    wait_until "the result" same_text 25
    expect_colours 25
    ;;
  editing_keys)  # an arrow, Del and Backspace at a prompt; the cursor follows
    expect_script "b1234<Left><Left><Del><BS>9"
    start 80 25
    wait_until "the menu" shows "[ESC] Exit"
    keys b 1 2 3 4 Left Left DC BSpace 9
    wait_until "the edited entry" same_text 25
    expect_colours 25
    expect_cursor
    ;;
  break_at_entry)  # Ctrl+C at a prompt: the break report, then any key ends
    expect_script "b1<C-c>"
    start 80 25
    wait_until "the menu" shows "[ESC] Exit"
    keys b 1
    # Wine's console takes Ctrl+C from the terminal's interrupt, outside the
    # order of the keys: it comes once the 1 is on the screen.
    wait_until "the digit" shows "=? 1"
    keys C-c
    wait_until "the break report" same_text 25
    shows "Hit any key to return to system" || fail "no final prompt"
    keys x
    expect_status 0
    expect_cursor_shown
    ;;
  farewell)  # the last screen's rows written once
    start 80 25
    wait_until "the menu" shows "[ESC] Exit"
    keys Escape
    expect_status 0
    expect_cursor_shown
    [[ "$(pane_text | head -1)" == "$farewell" ]] || fail "the farewell is not on row 1"
    expect_once "$farewell"
    expect_plain_below 2
    ;;
  error_report)  # the report once, and the window in the user's colours below it
    start 80 25
    wait_until "the menu" shows "[ESC] Exit"
    keys o 1 Enter 1 Enter
    wait_until "the final prompt" shows "Hit any key to return to system"
    keys x
    expect_status 0
    expect_cursor_shown
    expect_once "Overflow in module VOLTAMX1 at address "
    expect_once "Hit any key to return to system"
    expect_once "You selected option: O"
    [[ "$(pane_text | sed -n 8p)" == "Hit any key to return to system" ]] ||
      fail "the final prompt is not on row 8"
    expect_plain_below 9
    ;;
  from_cmd)  # started from the command prompt: what it showed before stays
    tm new-session -d -s vx -x 80 -y 25 -c "$(dirname "$program")" "$wine" cmd ||
      fail "tmux did not start"
    wait_until "the command prompt" shows ">"
    keys 'prompt $G' Enter  # a prompt too short to wrap, whatever the folder
    wait_until "the short prompt" shows_line ">"
    keys "echo before the program" Enter
    wait_until "the echo" shows_line "before the program"
    # The console's own banner: the line two above the first command (wine
    # may have written a note of its own above it, outside the console).
    banner=$(pane_text | grep -B2 -m1 '>prompt \$G$' | head -n 1)
    [[ -n "$banner" ]] || fail "the command prompt shows no banner to compare"
    keys "$(basename "$program")" Enter
    wait_until "the menu" shows "[ESC] Exit"
    keys Escape
    wait_until "the farewell" shows_line "$farewell"
    wait_until "the prompt below it" eval '[[ "$(pane_text | sed -n 11p)" == ">" ]]'
    mapfile -t lines < <(pane_text)
    [[ "${lines[0]}" == "$banner" ]] || fail "the banner is gone (it was: $banner)"
    [[ "${lines[4]}" == ">echo before the program" && "${lines[5]}" == "before the program" ]] ||
      fail "the command before the program is gone"
    [[ "${lines[7]}" == ">$(basename "$program")" ]] || fail "the command that started it is gone"
    [[ "${lines[8]}" == "$farewell" ]] || fail "the farewell is not right below the command"
    [[ "${lines[9]}" == "" ]] || fail "the prompt is not below the farewell"
    expect_once "$farewell"
    expect_plain_below 9
    expect_cursor_shown
    ;;
  no_console)  # redirected handles, an argument or a failed write: one line on standard error, status 1
    "$wine" "$program" </dev/null >"$work/out" 2>"$work/err"
    status=$?
    [[ $status == 1 ]] || fail "status $status, expected 1"
    [[ ! -s "$work/out" ]] || fail "something was drawn: $(head -c 200 "$work/out" | od -c | head -3)"
    [[ "$(tr -d '\r' <"$work/err")" == "voltamperix: standard input and output must be a console" ]] ||
      fail "unexpected message: $(cat "$work/err")"
    "$wine" "$program" extra </dev/null >"$work/out" 2>"$work/err"
    status=$?
    [[ $status == 1 ]] || fail "with an argument: status $status, expected 1"
    [[ "$(tr -d '\r' <"$work/err")" == 'voltamperix: unknown argument "extra" (try voltamperix --help)' ]] ||
      fail "unexpected message: $(cat "$work/err")"
    "$wine" "$program" --version </dev/null >"$work/out" 2>"$work/err"
    status=$?
    [[ $status == 0 ]] || fail "--version: status $status, expected 0"
    [[ "$(tr -d '\r' <"$work/out")" =~ ^VoltAmperix\ [0-9] ]] || fail "--version printed: $(cat "$work/out")"
    "$wine" "$program" --help </dev/null >"$work/out" 2>"$work/err"
    [[ $? == 0 ]] || fail "--help: status not 0"
    ! grep -qE 'man voltamperix|SIGINT' "$work/out" || fail "--help speaks of the terminal: $(cat "$work/out")"
    grep -qF "The manual: voltamperix.txt, next to voltamperix.exe" "$work/out" ||
      fail "--help does not say where the manual is: $(cat "$work/out")"
    # An answer that cannot be written out is an error, said in one line.
    for argument in --help --version; do
      "$wine" "$program" "$argument" </dev/null >/dev/full 2>"$work/err"
      status=$?
      [[ $status == 1 ]] || fail "$argument >/dev/full: status $status, expected 1"
      [[ "$(tr -d '\r' <"$work/err")" == "voltamperix: write error: No space left on device" ]] ||
        fail "$argument >/dev/full said: $(cat "$work/err")"
      "$wine" "$program" "$argument" </dev/null >&- 2>"$work/err"
      status=$?
      [[ $status == 1 ]] || fail "$argument >&-: status $status, expected 1"
      [[ "$(tr -d '\r' <"$work/err")" == "voltamperix: write error: Bad file descriptor" ]] ||
        fail "$argument >&- said: $(cat "$work/err")"
    done
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS [$case_name]"
