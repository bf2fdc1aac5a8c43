#!/usr/bin/env bash
# A paste far longer than a line into the Windows program under wine: BYTES
# digits (1 MB by default) pasted by tmux into the decibel prompt of option Q,
# then Enter; prints the time from the paste to the error report that the
# 255 digits it keeps give, and the CPU time the program's process used.
#
#   bench/wine_paste.sh [PROGRAM] [BYTES]
set -eu
program=${1:-build-windows/voltamperix.exe}
bytes=${2:-1048576}
. "$(dirname "$0")/wine_tmux.sh"
wine_tmux winpaste
shows() { tm capture-pane -p -t b | grep -qF -- "$1"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

"$wine" wineboot -i >/dev/null 2>&1
head -c "$bytes" /dev/zero | tr '\0' 1 >"$work/paste"
cp "$program" "$work/paste_bench.exe"
tm new-session -d -s b -x 80 -y 25 "$wine $work/paste_bench.exe; sleep 600"
until shows "[ESC] Exit"; do sleep 0.05; done
tm send-keys -t b q
until shows "[P]ower dB's"; do sleep 0.05; done
tm send-keys -t b p
until shows "What is the dB value?"; do sleep 0.05; done
pid=$(pgrep -n -f paste_bench.exe)
cpu_before=$(cpu_ticks "$pid")
tm load-buffer "$work/paste"
start=$(date +%s%N)
tm paste-buffer -t b
tm send-keys -t b Enter
until shows "Hit any key to return to system"; do sleep 0.01; done
end=$(date +%s%N)
cpu=$(($(cpu_ticks "$pid") - cpu_before))
echo "paste of $bytes digits under wine, to the report after its Enter:" \
  "$(((end - start) / 1000000)) ms, the program's CPU $((cpu * 1000 / $(getconf CLK_TCK))) ms"
