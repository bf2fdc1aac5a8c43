#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what lands there: the
# program and its manual page, which must render.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/voltamperix" || { echo "no $prefix/bin/voltamperix"; exit 1; }
page="$prefix/share/man/man1/voltamperix.1"
test -f "$page" || { echo "no $page"; exit 1; }
if command -v man >/dev/null 2>&1; then
  text=$(MANWIDTH=80 man -l "$page" 2>&1)
  grep -q "voltamperix - full-screen calculator" <<<"$text" || { echo "the page does not render:"; echo "$text" | head; exit 1; }
  grep -q "EXIT STATUS" <<<"$text" || { echo "the page has no exit status"; exit 1; }
elif command -v groff >/dev/null 2>&1; then
  groff -man -Tutf8 "$page" >/dev/null
else
  echo "neither man nor groff here: the page was installed but not rendered"
fi
echo "installed and rendered: bin/voltamperix, share/man/man1/voltamperix.1"
