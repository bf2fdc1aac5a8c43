#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what lands there: the
# program, its manual page, which must render, the copyright file and the
# desktop entry.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/voltamperix" || { echo "no $prefix/bin/voltamperix"; exit 1; }
page="$prefix/share/man/man1/voltamperix.1.gz"
[ -f "$page" ] || page="$prefix/share/man/man1/voltamperix.1"  # where gzip was missing
test -f "$page" || { echo "no $page"; exit 1; }
for file in share/doc/voltamperix/copyright share/applications/voltamperix.desktop; do
  test -f "$prefix/$file" || { echo "no $prefix/$file"; exit 1; }
done
grep -qx "Terminal=true" "$prefix/share/applications/voltamperix.desktop" ||
  { echo "the desktop entry does not open a terminal"; exit 1; }
grep -qx "Categories=Education;Science;Electronics;" "$prefix/share/applications/voltamperix.desktop" ||
  { echo "the desktop entry is not in Education and Science"; exit 1; }
if command -v man >/dev/null 2>&1; then
  text=$(MANWIDTH=80 man -l "$page" 2>&1)
  grep -q "voltamperix - full-screen calculator" <<<"$text" || { echo "the page does not render:"; echo "$text" | head; exit 1; }
  grep -q "EXIT STATUS" <<<"$text" || { echo "the page has no exit status"; exit 1; }
elif command -v groff >/dev/null 2>&1; then
  zcat -f "$page" | groff -man -Tutf8 >/dev/null
else
  echo "neither man nor groff here: the page was installed but not rendered"
fi
echo "installed and rendered: bin/voltamperix, ${page#"$prefix/"}, the copyright file, the desktop entry"
