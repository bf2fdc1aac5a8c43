#!/usr/bin/env bash
# Started without a terminal the program draws nothing, says why in one line
# on standard error, and ends with status 1; --help and --version answer all
# the same, and a failed write of their answer is an error.
set -u
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-notty.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$program" </dev/null >"$work/out" 2>"$work/err"
status=$?
[[ $status == 1 ]] || fail "status $status, expected 1"
[[ ! -s "$work/out" ]] || fail "something was drawn: $(od -c "$work/out" | head -3)"
[[ "$(wc -l <"$work/err")" == 1 ]] || fail "not one line on standard error: $(cat "$work/err")"
[[ "$(cat "$work/err")" == "voltamperix: standard input and output must be a terminal" ]] ||
  fail "unexpected message: $(cat "$work/err")"
# --help and --version need no terminal at all.
for argument in --help --version; do
  "$program" "$argument" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 0 ]] || fail "$argument: status $status, expected 0"
  [[ ! -s "$work/err" ]] || fail "$argument wrote to standard error: $(cat "$work/err")"
done
[[ "$(cat "$work/out")" == "VoltAmperix 1.1" ]] || fail "--version printed: $(cat "$work/out")"
# An answer that cannot be written out is an error, said in one line.
for argument in --help --version; do
  "$program" "$argument" </dev/null >/dev/full 2>"$work/err"
  status=$?
  [[ $status == 1 ]] || fail "$argument >/dev/full: status $status, expected 1"
  [[ "$(cat "$work/err")" == "voltamperix: write error: No space left on device" ]] ||
    fail "$argument >/dev/full said: $(cat "$work/err")"
  "$program" "$argument" </dev/null >&- 2>"$work/err"
  status=$?
  [[ $status == 1 ]] || fail "$argument >&-: status $status, expected 1"
  [[ "$(cat "$work/err")" == "voltamperix: write error: Bad file descriptor" ]] ||
    fail "$argument >&- said: $(cat "$work/err")"
done
# An argument is quoted escaped, and a long one cut: the terminal obeys none
# of it.
"$program" $'--\e]2;PWNED\a' </dev/null >"$work/out" 2>"$work/err"
[[ "$(cat "$work/err")" == 'voltamperix: unknown argument "--\x1b]2;PWNED\x07" (try voltamperix --help)' ]] ||
  fail "an argument's controls: $(od -c "$work/err" | head -3)"
"$program" "$(head -c 100000 /dev/zero | tr '\0' a)" </dev/null >"$work/out" 2>"$work/err"
(($(wc -c <"$work/err") < 300)) || fail "a long argument printed whole: $(wc -c <"$work/err") bytes"
echo "PASS"
