#!/usr/bin/env bash
# Start-up time of the Windows program under wine: from the launch in a tmux
# pane of 80x25 to the full menu on the pane, RUNS times (10 by default), with
# a warm wine server; prints every time and the median, in milliseconds.
#
#   bench/wine_startup.sh [PROGRAM] [RUNS]
set -eu
program=${1:-build-windows/voltamperix.exe}
runs=${2:-10}
. "$(dirname "$0")/wine_tmux.sh"
wine_tmux winbench

"$wine" wineboot -i >/dev/null 2>&1
"$wine" cmd /c exit >/dev/null 2>&1 || true  # the server warm, as after a first start
times=()
tm new-session -d -s b -x 80 -y 25 "sleep 600"
for ((n = 0; n < runs; n++)); do
  tm respawn-pane -k -t b "sleep 600"
  until ! tm capture-pane -p -t b | grep -qF "[ESC] Exit"; do sleep 0.01; done
  start=$(date +%s%N)
  tm respawn-pane -k -t b "$wine $program"
  until tm capture-pane -p -t b | grep -qF "[ESC] Exit"; do sleep 0.002; done
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
done
echo "start to full menu (ms): ${times[*]}"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print "median:", a[int((NR + 1) / 2)], "ms"}'
