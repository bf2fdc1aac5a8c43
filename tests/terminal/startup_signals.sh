#!/usr/bin/env bash
# Signals at fixed delays from the program's start, under a pty the harness
# plays or in a tmux pane, the terminal compared before and after each run.
#
#   startup_signals.sh pty|tmux HARNESS PROGRAM FROM_US TO_US STEP_US RUNS [SIGNALS]
#
# Prints the harness's table: one row per signal, the failed runs per delay.
set -u
where=$1
harness=$2
shift 2

if [ "$where" = pty ]; then
  exec "$harness" pty "$@"
fi

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-signals.XXXXXX")
socket="vx-signals-${work##*.}"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
set -g escape-time 0
set -g remain-on-exit off
CONF
printf '%q ' "$harness" here "$@" >"$work/command"
cat >"$work/run.sh" <<RUN
export LC_ALL=C.UTF-8 VX_REPORT="$work/report"
$(cat "$work/command")
echo \$? >"$work/status"
RUN
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/run.sh"
# The harness ends the session when it is done; its own limits bound the wait.
for _ in $(seq 1 6000); do
  [ -e "$work/status" ] && break
  sleep 0.05
done
[ -e "$work/report" ] && cat "$work/report"
[ -e "$work/status" ] || { echo "FAIL: the harness did not finish"; exit 1; }
exit "$(cat "$work/status")"
