#!/usr/bin/env bash
# Every whole-program case of tests/e2e through the Windows replay tool under
# wine, with the expectations the Linux build meets.
#
#   replay_cases.sh CASES-FOLDER WINE REPLAY-EXE
set -u
cases=$1
wine=$2
replay=$3
if [[ -z "$wine" ]] || ! command -v "$wine" >/dev/null 2>&1; then
  echo "SKIP: wine is not installed, so the Windows replay tool cannot run here"
  exit 77
fi
export WINEDEBUG=-all
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-winreplay.XXXXXX")
own_prefix=
if [[ -z "${WINEPREFIX:-}" ]]; then  # a run of its own: a prefix of its own
  export WINEPREFIX=$work/prefix
  own_prefix=1
fi
cleanup() {
  [[ -n "$own_prefix" ]] && "${wine%64}server" -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failed=0 total=0
while IFS= read -r -d '' file; do
  total=$((total + 1))
  name=${file#"$cases"/}
  options=()
  grep -qx 'options: --attrs' "$file" && options=(--attrs)
  sed -n '/^keys:$/,/^screen:$/{/^keys:$/d;/^screen:$/d;p}' "$file" >"$work/keys"
  sed -n '/^screen:$/,${/^screen:$/d;p}' "$file" >"$work/expected"
  # The tool writes text with Windows line ends.
  "$wine" "$replay" "${options[@]}" "$work/keys" 2>"$work/err" | tr -d '\r' >"$work/actual"
  if ! cmp -s "$work/expected" "$work/actual"; then
    failed=$((failed + 1))
    echo "FAIL: $name"
    diff "$work/expected" "$work/actual" | head -20
    cat "$work/err"
  fi
done < <(find "$cases" -name '*.case' -print0 | sort -z)

echo "$((total - failed)) of $total cases give the Linux screens"
((total > 0 && failed == 0))
