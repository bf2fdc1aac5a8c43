#!/usr/bin/env bash
# The terminal front end on a real terminal: one case of the program in a
# detached tmux session, driven with send-keys and read back with
# capture-pane.
#
#   tmux_cases.sh CASE PROGRAM PROBE
#
# Every run has a tmux server of its own on a private socket, so cases run in
# parallel and never touch a user's sessions. Waits poll the pane until what
# is expected shows, with a generous limit, instead of sleeping.
set -u
case_name=$1
program=$2
probe=$3

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed, so the terminal cases cannot run"
  exit 77
fi

export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-tmux.XXXXXX")
socket="vx-e2e-${work##*.}"
cat >"$work/tmux.conf" <<'EOF'
set -g default-terminal tmux-256color
set -g status off
set -g escape-time 0
EOF
# Starts the command, writes down the terminal's modes before and after it, its
# process id and its exit status, and then stays so that the pane can be read.
cat >"$work/run.sh" <<'EOF'
stty -g >"$VX_WORK/before"
sh -c 'echo $$ >"$VX_WORK/pid"; exec "$@"' sh "$@"
echo "status=$?"
stty -g >"$VX_WORK/after"
: >"$VX_WORK/ended"
exec sleep 600
EOF
# The same under a shell with job control, as an interactive one: the program
# runs in a process group of its own, can be stopped, and is brought back with
# fg once the test says so.
cat >"$work/run_jobs.sh" <<'EOF'
set -m
stty -g >"$VX_WORK/before"
sh -c 'echo $$ >"$VX_WORK/pid"; exec "$@"' sh "$@"
status=$?
while [ "$status" -eq 148 ]; do
  : >"$VX_WORK/stopped"
  while [ ! -e "$VX_WORK/resume" ]; do sleep 0.05; done
  rm -f "$VX_WORK/resume" "$VX_WORK/stopped"
  fg >/dev/null
  status=$?
done
echo "status=$status"
stty -g >"$VX_WORK/after"
: >"$VX_WORK/ended"
exec sleep 600
EOF

tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

pane() { tm capture-pane -p -t vx "$@"; }
row() { pane | sed -n "${1}p"; }
fail() {
  echo "FAIL [$case_name]: $*"
  echo "--- pane:"
  pane
  echo "---"
  exit 1
}

# shellcheck source=../support/wait_until.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/wait_until.sh"
shows() { pane | grep -qF -- "$1"; }
row_is() { [[ "$(row "$1")" == "$2" ]]; }
ended() { [[ -e "$work/ended" ]]; }
started() { [[ -s "$work/pid" ]]; }
alternate_screen() { [[ "$(tm display -p -t vx '#{alternate_on}')" == "$1" ]]; }

start() {  # start ROWS COMMAND...
  local rows=$1
  shift
  rm -f "$work/ended" "$work/pid" "$work/before" "$work/after"
  tm new-session -d -s vx -x 80 -y "$rows" env VX_WORK="$work" ${runner:-sh "$work/run.sh"} "$@" ||
    fail "tmux did not start"
  wait_until "the program to start" started
}
stop_session() { tm kill-session -t vx >/dev/null 2>&1; }
keys() { tm send-keys -t vx "$@"; }
program_pid() { cat "$work/pid"; }

expect_restored() {
  [[ -s "$work/after" ]] || fail "no terminal modes after the end"
  cmp -s "$work/before" "$work/after" ||
    fail "terminal modes changed: $(cat "$work/before") -> $(cat "$work/after")"
  alternate_screen 0 || fail "still on the alternate screen"
  [[ "$(tm display -p -t vx '#{cursor_flag}')" == 1 ]] || fail "the cursor is still hidden"
}

expect_screen() {  # expect_screen FILE: the pane's rows, trailing blanks dropped
  local got
  got=$(pane)
  if [[ "$got" != "$(cat "$1")" ]]; then
    echo "--- expected:"
    cat "$1"
    fail "the screen differs"
  fi
}

# The colours of the cell at ROW, COLUMN as "FG BG", terminal colour numbers or
# "d" for the terminal's default, read from the escape sequences capture-pane
# -e gives (colours carry over from one row to the next).
colours_at() {
  local want_row=$1 want_col=$2 fg=d bg=d r=0 line
  apply_sgr() {
    local IFS=';'
    local -a p=($1)
    ((${#p[@]})) || p=(0)
    local i=0
    while ((i < ${#p[@]})); do
      local n=${p[i]:-0}
      case $n in
        0) fg=d bg=d ;;
        3[0-7]) fg=$((n - 30)) ;;
        9[0-7]) fg=$((n - 90 + 8)) ;;
        39) fg=d ;;
        4[0-7]) bg=$((n - 40)) ;;
        10[0-7]) bg=$((n - 100 + 8)) ;;
        49) bg=d ;;
        38) [[ ${p[i + 1]:-} == 5 ]] && fg=${p[i + 2]} && i=$((i + 2)) ;;
        48) [[ ${p[i + 1]:-} == 5 ]] && bg=${p[i + 2]} && i=$((i + 2)) ;;
      esac
      i=$((i + 1))
    done
  }
  while IFS= read -r line; do
    r=$((r + 1))
    local c=0 i=0 n=${#line} rest
    while ((i < n)); do
      if [[ "${line:i:1}" == $'\e' ]]; then
        rest=${line:i}
        if [[ $rest =~ ^$'\e'\[([0-9\;]*)m ]]; then
          apply_sgr "${BASH_REMATCH[1]}"
          i=$((i + ${#BASH_REMATCH[0]}))
          continue
        fi
        if [[ $rest =~ ^$'\e'[^a-zA-Z]*[a-zA-Z] ]]; then
          i=$((i + ${#BASH_REMATCH[0]}))
          continue
        fi
      fi
      c=$((c + 1))
      if ((r == want_row && c == want_col)); then
        echo "$fg $bg"
        return
      fi
      i=$((i + 1))
    done
    if ((r == want_row)); then  # a blank past the last glyph: the colours left set
      echo "$fg $bg"
      return
    fi
  done < <(tm capture-pane -p -e -t vx)
  echo "none"
}
expect_colours() {  # expect_colours ROW COLUMN "FG BG" WHAT ("*" for either: any)
  local got
  got=$(colours_at "$1" "$2")
  # shellcheck disable=SC2053  # the expected colours may be a pattern
  [[ "$got" == $3 ]] || fail "$4 at row $1, column $2: colours $got, expected $3"
}

# The menu exactly as the user sees it, row by row.
cat >"$work/menu" <<'EOF'
                         VOLTAMPERIX 1.1
                        -----------------
                        by the VA authors
                            Free to share
     [ A ] resistant in Ohm          > R=U/I
     [ B ] current in Ampere         > I=U/Roption...
     [ C ] voltage in Volts          > U=R*I
     [ D ] power in Watts            > P=U*I
     [ E ] current from Watt         > I=P/U
     [ F ] voltage from Watt         > U=P/I
     [ G ] parallel resistants       > R=1/((1/R1)+(1/R2)+(1/R3)...)
     [ H ] serie resistants          > R=R1+R2+R3+...
     [ I ] parallel capacitors       > C=C1+C2+C3+...
     [ J ] serie capacitors          > C=1/((1/C1)+(1/C2)+(1/C3)...)
     [ K ] resistance of a capacitor > Xc=1/(2¶ F C)
     [ L ] resistance of a coil      > XL=2¶ F L
     [ M ] High Pass filter freq.    > Fg=1/(2¶ R C)
     [ N ] Low Pass filter freq.     > Fg=1/(2¶ R C)
     [ O ] Impedance of parallel LC  > Z=1/(2¶ F C)
     [ P ] Frequency of parallel LC  > F=1/(2¶ √LC)
     [ Q ] dB calculations
     [ R ] Coils

     [ESC] Exit

EOF
head -n 24 "$work/menu" >"$work/menu24"

menu_shown() { shows "[ESC] Exit"; }
start_menu() {
  start "${1:-25}" "$program"
  wait_until "the menu" menu_shown
}
# A key that changes nothing on the screen: the program has surely taken it
# once it has answered a later one, so the cases end with Esc and its status.
end_with_esc() {
  keys Escape
  wait_until "the end" ended
  row_is 1 "Thanks for using VoltAmperix 1.1..." || fail "no farewell on row 1"
  row_is 2 "status=0" || fail "the shell does not go on below the farewell with status 0"
  expect_restored
}

prompt="What is the value of the resistor (Ohm)   =?"
cursor_at() { [[ "$(tm display -p -t vx '#{cursor_x},#{cursor_y},#{cursor_flag}')" == "$1" ]]; }
# The final wait takes only a key pressed after its prompt and a short pause.
press_until_ended() {
  local deadline=$((SECONDS + 20))
  until ended; do
    ((SECONDS < deadline)) || fail "the final wait did not end"
    keys q
    sleep 0.2
  done
}

# Row N as the user reads it in a locale without UTF-8: colour sequences
# dropped, and the letters drawn in the terminal's alternate character set
# (between SO and SI in what capture-pane -e gives) as the lines they draw.
readable_row() {
  local line out="" i ch line_drawing=0
  line=$(tm capture-pane -p -e -t vx | sed -n "${1}p" | sed $'s/\e\\[[0-9;]*m//g')
  for ((i = 0; i < ${#line}; i++)); do
    ch=${line:i:1}
    case $ch in
      $'\x0e') line_drawing=1 && continue ;;
      $'\x0f') line_drawing=0 && continue ;;
    esac
    if ((line_drawing)); then
      case $ch in
        j) ch=┘ ;; k) ch=┐ ;; l) ch=┌ ;; m) ch=└ ;; n) ch=┼ ;; q) ch=─ ;; t) ch=├ ;;
        u) ch=┤ ;; v) ch=┴ ;; w) ch=┬ ;; x) ch=│ ;; a) ch=▒ ;; h) ch=░ ;; 0) ch=█ ;;
        *) ch="?$ch" ;;
      esac
    fi
    out+=$ch
  done
  printf '%s\n' "${out%"${out##*[! ]}"}"
}
readable_row_is() { [[ "$(readable_row "$1")" == "$2" ]] || fail "row $1 reads '$(readable_row "$1")', expected '$2'"; }

# The menu in the C locale: the stand-ins P for the pilcrow and V for the root.
sed -e 's/2¶/2P/' -e 's/√/V/' "$work/menu" >"$work/menu_c"

# The menu, option Q's box and option M's diagram in a locale whose character
# set is ASCII (`how` sets it), with keys still working and the terminal
# restored at the end.
c_locale_case() {
  start 25 "$@" "$program"
  wait_until "the menu" menu_shown
  expect_screen "$work/menu_c"
  keys q
  wait_until "the decibel screen" shows "[ESC]=Menu ?"
  readable_row_is 3 "┌─────────────────┬───────────────────┐"
  readable_row_is 4 "│  POWER (watt)   │  VOLTAGE (volts)  │"
  readable_row_is 5 "├─────────────────┼───────────────────┤"
  readable_row_is 6 "│ 0 dB  = 1 x     │ 0 dB  = 1 x       │"
  readable_row_is 12 "└─────────────────┴───────────────────┘"
  keys v
  wait_until "the dB prompt" row_is 15 "What is the dB value?"
  keys 2 5 Enter
  wait_until "the voltage ratio" row_is 19 " 25  dB =  17.7  X"
  keys Space
  wait_until "the decibel screen again" row_is 19 ""
  keys Escape
  wait_until "the menu again" menu_shown
  keys m
  wait_until "the high-pass diagram" shows "A high pass filter"
  readable_row_is 4 " )───┤├────┬────>"
  readable_row_is 5 "     C     │"
  readable_row_is 6 "          R█"
  readable_row_is 8 " )─────────┴────>"
  keys 1 0 0 0 Enter 1 0 0 0 Enter
  wait_until "the corner frequency" row_is 12 "All frequencies above  15923.56634699089  Hz are passed."
  keys Space
  wait_until "the menu again" menu_shown
  expect_screen "$work/menu_c"
  end_with_esc
}

case $case_name in
  menu)
    start_menu
    expect_screen "$work/menu"
    alternate_screen 1 || fail "the program does not use the alternate screen"
    [[ "$(tm display -p -t vx '#{cursor_flag}')" == 0 ]] || fail "the cursor shows at the menu"
    end_with_esc
    ;;
  colours)
    start_menu
    expect_colours 1 26 "11 4" "the title, yellow on blue"
    expect_colours 2 25 "11 4" "the title's dashes"
    expect_colours 1 1 "* 4" "the blanks before the title"
    expect_colours 5 6 "15 4" "a menu line, bright white on blue"
    expect_colours 6 47 "15 4" "the rest of the hint"
    expect_colours 24 6 "15 4" "the exit line"
    end_with_esc
    expect_colours 1 1 "7 0" "the farewell, light grey on black"
    expect_colours 2 1 "d d" "the shell's line, in its own colours"
    ;;
  select_nothing)
    start_menu
    # Keys that select nothing; then a letter past R. The menu stays.
    for k in z 5 Enter Space F1 Up C-Left PPage M-a; do keys "$k"; done
    keys S
    sleep 0.3
    kill -0 "$(program_pid)" 2>/dev/null || fail "the program ended"
    expect_screen "$work/menu"
    end_with_esc
    ;;
  lower_case_selection)
    start_menu
    keys q
    wait_until "the decibel screen" shows "[ESC]=Menu ?"
    row_is 1 " The most important dB table (rounded)" || fail "q does not select option Q"
    expect_colours 3 1 "0 7" "the table's box, black on light grey"
    keys Escape
    wait_until "the menu again" menu_shown
    expect_screen "$work/menu"
    keys Q
    wait_until "the decibel screen" shows "[ESC]=Menu ?"
    keys Escape
    wait_until "the menu again" menu_shown
    end_with_esc
    ;;
  restart_after_r)
    start_menu
    keys r
    wait_until "the coil calculator" shows "[ 0 ] return to menu"
    row_is 1 "You selected option: R= Calculate COILS" || fail "the selection header of R"
    expect_colours 1 1 "11 4" "the selection header, yellow on blue"
    keys 0
    wait_until "the menu after the restart" menu_shown
    expect_screen "$work/menu"
    end_with_esc
    ;;
  exit_esc)
    start_menu
    end_with_esc
    ;;
  exit_x)
    start_menu
    keys x
    wait_until "the end" ended
    row_is 1 "Thanks for using VoltAmperix 1.1..." || fail "no farewell after x"
    row_is 2 "status=0" || fail "no status 0 below the farewell"
    expect_restored
    ;;
  rows_24)
    start_menu 24
    expect_screen "$work/menu24"
    end_with_esc
    ;;
  resize_small)
    start_menu
    tm resize-window -t vx -x 60 -y 20
    wait_until "the size notice" shows "VoltAmperix needs a terminal of 80x24; this one is 60x20."
    tm resize-window -t vx -x 80 -y 25
    wait_until "the menu again" menu_shown
    expect_screen "$work/menu"
    tm resize-window -t vx -x 100 -y 30
    sleep 0.3
    head -n 25 <(pane) >"$work/got"
    cmp -s "$work/got" "$work/menu" || fail "the screen is not at the top-left of a larger terminal"
    tm resize-window -t vx -x 80 -y 25
    end_with_esc
    ;;
  sigterm)
    start_menu
    kill -TERM "$(program_pid)"
    wait_until "the end" ended
    shows "status=143" || fail "the program did not end by SIGTERM"
    expect_restored
    ;;
  suspend)
    runner="bash $work/run_jobs.sh"
    start_menu
    kill -TSTP "$(program_pid)"
    wait_until "the program to stop" test -e "$work/stopped"
    alternate_screen 0 || fail "the program's screen stays while it is stopped"
    : >"$work/resume"
    wait_until "the program's screen" alternate_screen 1
    wait_until "the menu repainted" menu_shown
    expect_screen "$work/menu"
    end_with_esc
    ;;
  header_colours)
    start 25 "$probe"
    wait_until "the question" shows "$prompt"
    row_is 1 "You selected option: B= Calculate CURRENT IN AMPERE" || fail "the header"
    row_is 2 "" || fail "row 2 is not empty"
    row_is 3 "$prompt" || fail "the question"
    expect_colours 1 1 "11 4" "the header, yellow on blue"
    expect_colours 3 1 "11 4" "the question"
    wait_until "the cursor behind the question" cursor_at "45,2,1"
    keys 1 2
    wait_until "the typed digits" row_is 3 "$prompt 12"
    wait_until "the cursor behind them" cursor_at "47,2,1"
    keys Enter
    wait_until "the answer" row_is 4 "Typed: 12"
    wait_until "the cursor hidden" cursor_at "0,4,0"
    keys Space
    wait_until "the end" ended
    row_is 4 "Typed: 12" || fail "the last screen is not left on the terminal"
    row_is 5 "status=0" || fail "the shell does not go on at the cursor"
    expect_restored
    ;;
  break_at_prompt)
    start_menu
    keys q
    wait_until "the decibel question" shows "[ESC]=Menu ?"
    keys p
    wait_until "the dB prompt" row_is 15 "What is the dB value?"
    wait_until "the cursor behind the prompt" cursor_at "22,14,1"
    keys 1 2
    wait_until "the typed digits" row_is 15 "What is the dB value? 12"
    wait_until "the cursor behind them" cursor_at "24,14,1"
    # The colours stay right when the terminal's pair 0 follows the entry's.
    expect_colours 15 23 "15 4" "the typed digits"
    expect_colours 15 1 "15 4" "the prompt"
    expect_colours 1 2 "11 4" "the table's title"
    expect_colours 3 1 "0 7" "the table's box"
    expect_colours 3 40 "* 4" "the blanks beside the box"  # a blank shows its background only
    keys C-c
    wait_until "the break report" row_is 16 "Hit any key to return to system"
    row_is 15 "What is the dB value? 12*Break*" || fail "*Break* is not behind the typed digits"
    [[ "$(tm display -p -t vx '#{cursor_flag}')" == 0 ]] || fail "the cursor shows in the final wait"
    press_until_ended
    row_is 15 "What is the dB value? 12*Break*" || fail "the break report is not left on the terminal"
    row_is 16 "Hit any key to return to system" || fail "the final prompt is not left"
    row_is 17 "status=0" || fail "the shell does not go on below the report with status 0"
    expect_restored
    ;;
  error_report_stays)
    start 25 "$probe" fault
    wait_until "the question" shows "$prompt"
    keys 5 Enter
    wait_until "the final prompt" row_is 7 "Hit any key to return to system"
    [[ "$(row 5)" =~ ^"Division by zero in module VOLTAMX1 at address "[0-9A-F]{4}:[0-9A-F]{4}$ ]] ||
      fail "the error report"
    row_is 4 "" || fail "row 4 is not empty"
    row_is 6 "" || fail "row 6 is not empty"
    press_until_ended
    [[ "$(row 5)" =~ ^"Division by zero in module" ]] || fail "the report is not left on the terminal"
    row_is 7 "Hit any key to return to system" || fail "the final prompt is not left"
    row_is 8 "status=0" || fail "the shell does not go on below the report with status 0"
    expect_restored
    ;;
  refused_terminals)
    start 25 env TERM=vx-no-such-terminal "$program"
    wait_until "the end" ended
    row_is 1 'voltamperix: unknown terminal type "vx-no-such-terminal" (TERM)' || fail "unknown TERM"
    row_is 2 "status=1" || fail "not status 1 for an unknown TERM"
    cmp -s "$work/before" "$work/after" || fail "modes changed"
    stop_session
    start 25 "$program" --bogus
    wait_until "the end" ended
    row_is 1 'voltamperix: unknown argument "--bogus" (try voltamperix --help)' || fail "an argument"
    row_is 2 "status=1" || fail "not status 1 for an argument"
    ;;
  cursor_shape_back)
    # The entry's shapes go out; the end asks for the terminal's own shape
    # (0), not the steady block the entry's Se names.
    start 25 "$probe"
    wait_until "the question" shows "$prompt"
    tm pipe-pane -o -t vx "cat >>'$work/written'"
    wait_until "the pane's output to be read" test -e "$work/written"
    keys Insert
    wait_until "the insert mode's shape" grep -qF $'\e[1 q' "$work/written"
    keys 1 Enter
    wait_until "the answer" row_is 4 "Typed: 1"
    keys q
    wait_until "the end" ended
    shapes=$(grep -ao $'\e\[[0-9] q' "$work/written" | tr -d '\033' | tr '\n' ,)
    [[ $shapes == *'[0 q,' ]] || fail "the terminal's own shape not asked for last: $shapes"
    [[ $shapes != *'[2 q'* ]] || fail "a steady block sent: $shapes"
    ;;
  hostile_term)
    # A TERM that is a terminal's own commands is shown, escaped, not obeyed:
    # the pane keeps its title and its contents.
    start 25 sh -c 'TERM=$(printf "\033]2;PWNED\007\033[2J") exec "$0"' "$program"
    wait_until "the end" ended
    row_is 1 'voltamperix: unknown terminal type "\x1b]2;PWNED\x07\x1b[2J" (TERM)' ||
      fail "TERM not escaped"
    [[ "$(tm display -p -t vx '#{pane_title}')" != PWNED ]] || fail "the title was changed"
    stop_session
    # One of 100 KB is cut to a line.
    start 25 sh -c 'TERM=$(head -c 100000 /dev/zero | tr "\0" a) exec "$0" 2>"$1"' "$program" \
      "$work/err"
    wait_until "the end" ended
    (($(wc -c <"$work/err") < 300)) || fail "a long TERM printed whole: $(wc -c <"$work/err") bytes"
    grep -q '^voltamperix: unknown terminal type "aaa*\.\.\." (TERM)$' "$work/err" ||
      fail "not cut as expected: $(head -c 300 "$work/err")"
    ;;
  lang_c)
    c_locale_case env -u LC_ALL -u LC_CTYPE LANG=C
    ;;
  lc_all_c)
    c_locale_case env LC_ALL=C LANG=C.UTF-8
    ;;
  help_version)
    # Each answers on the terminal as plain text and leaves it as it was.
    for argument in --help --version; do
      "$program" "$argument" </dev/null >"$work/expected" 2>&1 || fail "$argument without a terminal"
      echo "status=0" >>"$work/expected"
      start 25 "$program" "$argument"
      wait_until "the end" ended
      expect_screen "$work/expected"
      [[ "$(tm capture-pane -p -e -t vx)" != *$'\e'* ]] || fail "$argument drew in colours"
      cmp -s "$work/before" "$work/after" || fail "$argument changed the terminal's modes"
      alternate_screen 0 || fail "$argument left the alternate screen on"
      [[ "$(tm display -p -t vx '#{cursor_flag}')" == 1 ]] || fail "$argument hid the cursor"
      stop_session
    done
    [[ "$(head -n 1 "$work/expected")" == "VoltAmperix 1.1" ]] || fail "the version line"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS [$case_name]"
