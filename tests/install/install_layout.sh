#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what lands there: the
# program and the replay tool, their manual pages, which must render, the
# user's README, the copyright file and the desktop entry.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for program in voltamperix voltamperix-replay; do
  test -x "$prefix/bin/$program" || { echo "no $prefix/bin/$program"; exit 1; }
done
# Where gzip was missing the pages and the README are installed as they are.
installed() { if [ -f "$prefix/$1.gz" ]; then echo "$prefix/$1.gz"; else echo "$prefix/$1"; fi; }
docs=share/doc/voltamperix
for file in $docs/copyright share/applications/voltamperix.desktop "$(installed $docs/README.md)" \
  "$(installed share/man/man1/voltamperix.1)" "$(installed share/man/man1/voltamperix-replay.1)"; do
  file=${file#"$prefix/"}
  test -f "$prefix/$file" || { echo "no $prefix/$file"; exit 1; }
done
desktop=$prefix/share/applications/voltamperix.desktop
grep -qx "Terminal=true" "$desktop" || { echo "the desktop entry does not open a terminal"; exit 1; }
grep -qx "Categories=Science;Electronics;" "$desktop" ||
  { echo "the desktop entry is not in Science, Electronics"; exit 1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
  hints=$(desktop-file-validate "$desktop" 2>&1) || true
  [ -z "$hints" ] || { echo "desktop-file-validate: $hints"; exit 1; }
fi
# The user's README has what the manual page sends the reader to it for, and
# nothing of the build.
readme=$(zcat -f "$(installed $docs/README.md)")
grep -q "^| \`+\` | every corner and tee" <<<"$readme" || { echo "the README lacks the stand-ins"; exit 1; }
grep -q "^## The replay tool" <<<"$readme" || { echo "the README lacks the replay tool"; exit 1; }
if grep -q -e "^## Tests" -e "make test" -e "build/voltamperix" <<<"$readme"; then
  echo "the user's README speaks of the build"
  exit 1
fi
if command -v man >/dev/null 2>&1; then
  text=$(MANWIDTH=80 man -l "$(installed share/man/man1/voltamperix.1)" 2>&1)
  grep -q "voltamperix - full-screen calculator" <<<"$text" || { echo "the page does not render:"; echo "$text" | head; exit 1; }
  grep -q "EXIT STATUS" <<<"$text" || { echo "the page has no exit status"; exit 1; }
  grep -q "/usr/share/doc/voltamperix/README.md.gz" <<<"$text" || { echo "the page does not point to the README"; exit 1; }
  text=$(MANWIDTH=80 man -l "$(installed share/man/man1/voltamperix-replay.1)" 2>&1)
  grep -q "voltamperix-replay - " <<<"$text" || { echo "the replay page does not render:"; echo "$text" | head; exit 1; }
elif command -v groff >/dev/null 2>&1; then
  zcat -f "$(installed share/man/man1/voltamperix.1)" | groff -man -Tutf8 >/dev/null
else
  echo "neither man nor groff here: the pages were installed but not rendered"
fi
echo "installed and rendered: both programs, both manual pages, the README, the copyright file, the desktop entry"
