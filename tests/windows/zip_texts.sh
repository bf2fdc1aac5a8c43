#!/usr/bin/env bash
# The release zip's texts are a Windows user's: CRLF line ends, the manual in
# UTF-8 with a byte-order mark and its symbols as themselves, and nothing of
# the terminal (TERM, signals, the desktop entry, the manual page).
#
#   zip_texts.sh ZIP
set -u
zip=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: the zip does not unpack"; exit 1; }
folder=$(echo "$work"/voltamperix-*)
for name in voltamperix.exe voltamperix-replay.exe README.txt voltamperix.txt voltamperix-replay.txt LICENSE.txt; do
  [[ -f "$folder/$name" ]] || fail "no $name in the zip"
done

for text in README.txt voltamperix.txt voltamperix-replay.txt LICENSE.txt; do
  file=$folder/$text
  [[ -f "$file" ]] || continue
  grep -q $'[^\r]$\|^$' "$file" && fail "$text has a line without CRLF"
  LC_ALL=C grep -q $'\x1b\|\x08' "$file" && fail "$text holds escapes or overstrikes"
  for word in TERM SIGINT SIGTERM signal 'man voltamperix' '/usr/' desktop '```' '<pi>' '<sqrt>' \
    '<paragraph>' '<*>'; do
    grep -qF -- "$word" "$file" && fail "$text speaks of \"$word\": $(grep -nF -- "$word" "$file" | head -1)"
  done
done

manual=$folder/voltamperix.txt
[[ "$(head -c 3 "$manual" | od -An -tx1 | tr -d ' ')" == efbbbf ]] ||
  fail "the manual has no byte-order mark"
iconv -f UTF-8 -t UTF-16 "$manual" >/dev/null 2>&1 || fail "the manual is not UTF-8"
replay_manual=$folder/voltamperix-replay.txt
[[ "$(head -c 3 "$replay_manual" | od -An -tx1 | tr -d ' ')" == efbbbf ]] ||
  fail "the replay tool's manual has no byte-order mark"
for part in --each numbers README.txt; do
  grep -qF -- "$part" "$replay_manual" || fail "the replay tool's manual lacks \"$part\""
done
for symbol in 2π '√(C' d² ±20 Ctrl+Break Ctrl+Alt+C 'console window' README.txt; do
  grep -qF -- "$symbol" "$manual" || fail "the manual lacks \"$symbol\""
done

readme=$folder/README.txt
LC_ALL=C grep -q '[^ -~'$'\r'']' "$readme" && fail "README.txt is not plain ASCII"
for must in double-click 'Windows Terminal' cmd Ctrl+Break Ctrl+Alt+C '80 columns by 24 rows' \
  'window closes' voltamperix.txt voltamperix-replay.exe voltamperix-replay.txt; do
  grep -qF -- "$must" "$readme" || fail "README.txt does not say \"$must\""
done
((failed == 0)) && echo PASS
exit "$failed"
