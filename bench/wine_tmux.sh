# Sourced by the wine benchmarks: wine found, a prefix and a tmux server of
# the benchmark's own (NAME, from `wine_tmux NAME`), both gone at exit; `tm`
# talks to that server.
wine_tmux() {
  wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
  export LC_ALL=C.UTF-8 WINEDEBUG=-all
  work=$(mktemp -d "${TMPDIR:-/tmp}/vx-$1.XXXXXX")
  export WINEPREFIX=${WINEPREFIX:-$work/prefix}
  socket="vx-$1-${work##*.}"
  trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
}
tm() { tmux -L "$socket" -f /dev/null "$@"; }
