#!/usr/bin/env bash
# The replay tool as scripts use it: its options, its JSON, its refusals, and
# its messages, which must never pass a script's bytes to the terminal raw.
set -uo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the tool with the script on standard input: status, out and err.
run() {
  local script=$1
  shift
  printf '%b' "$script" | "$replay" "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# --help names every option.
run '' --help
[ "$status" -eq 0 ] || fail "--help: status $status"
for option in --attrs --json --each --svg --help -h --; do
  grep -q -- " $option\b" "$work/out" || fail "--help does not list $option"
done

# Wrong command lines: a message, nothing on standard output, status 2.
for args in "--bogus" "-x" "--json --svg" "--each --json" "--svg --each" "a b" "--attrs --bogus file"; do
  # shellcheck disable=SC2086
  run '' $args
  [ "$status" -eq 2 ] || fail "'$args': status $status, not 2"
  [ -s "$work/out" ] && fail "'$args': wrote to standard output"
  grep -q "^voltamperix-replay: " "$work/err" || fail "'$args': no message: $(cat "$work/err")"
done
run '' --bogus
grep -qx "voltamperix-replay: unknown option '--bogus'" "$work/err" || fail "--bogus: $(cat "$work/err")"
run '' "--$(printf '\033')[31m"
grep -qF "unknown option '--\\x1b[31m'" "$work/err" || fail "an option's ESC not escaped: $(cat "$work/err")"

# A script's raw bytes come back escaped, never as they are.
for script in 'a\033' 'b1<Enter>\033[2J' '<F1\033]0;x\007>' '\xc2\x9b2J' '\xff'; do
  run "$script"
  [ "$status" -eq 2 ] || fail "'$script': status $status, not 2"
  [ -s "$work/out" ] && fail "'$script': wrote a report"
  LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/err") && fail "'$script': a control byte in: $(od -c "$work/err")"
  LC_ALL=C grep -q $'[\x80-\xff]' "$work/err" && fail "'$script': a byte beyond ASCII in: $(od -c "$work/err")"
  grep -q '\\x' "$work/err" || fail "'$script': nothing escaped in: $(cat "$work/err")"
done
run 'a\033'
grep -qx 'voltamperix-replay: line 1: a character without a code page 437 code: \\x1b' "$work/err" ||
  fail "the ESC's message: $(cat "$work/err")"

# The script from a file, from "-", and after "--".
printf 'b10<Enter>5<Enter>' >"$work/-script"
printf 'b10<Enter>5<Enter>' | "$replay" >"$work/stdin"
"$replay" -- "$work/-script" >"$work/file" || fail "a file after --"
cmp -s "$work/stdin" "$work/file" || fail "the file and standard input differ"
printf 'b10<Enter>5<Enter>' | "$replay" - >"$work/dash" || fail "- for standard input"
cmp -s "$work/stdin" "$work/dash" || fail "- and standard input differ"
grep -q "The current in Ampere is = .5 " "$work/stdin" || fail "option B's result: $(head -5 "$work/stdin")"
"$replay" "$work/none" 2>"$work/err" >/dev/null
[ $? -eq 2 ] && grep -q "cannot read .*/none: No such file" "$work/err" || fail "a missing file: $(cat "$work/err")"
"$replay" "$work" 2>"$work/err" >/dev/null
[ $? -eq 2 ] && grep -q "cannot read .*: Is a directory" "$work/err" || fail "a folder: $(cat "$work/err")"

# A report that cannot be written is an error.
if [ -w /dev/full ]; then
  printf 'x' | "$replay" >/dev/full 2>"$work/err"
  [ $? -eq 2 ] && grep -q "cannot write the report" "$work/err" || fail "/dev/full: $(cat "$work/err")"
fi

# The JSON object, read as a script reads it.
if command -v jq >/dev/null 2>&1; then
  run 'a0.5<Enter>12<Enter>' --json
  [ "$status" -eq 0 ] || fail "--json: status $status"
  [ "$(jq -r '.rows[4]' "$work/out" | sed 's/ *$//')" = "The restistor value in Ohm is = 24" ] ||
    fail "--json: row 5 is $(jq '.rows[4]' "$work/out")"
  [ "$(jq -c '[(.rows | length), (.rows | map(length) | unique), .cursor, .bells, .ending, has("colours")]' "$work/out")" = \
    '[25,[80],{"row":6,"column":1,"shape":"hidden"},0,null,false]' ] || fail "--json: $(cat "$work/out")"
  run 'a0<Enter>x' --json --attrs
  [ "$(jq -c '[.ending, (.colours | length), (.colours | map(length) | unique), .colours[0][0]]' "$work/out")" = \
    '[{"how":"normally","status":0},25,[80],{"fg":7,"bg":0,"blink":false}]' ] || fail "--json --attrs: $(head -c 600 "$work/out")"
  # A result read as a number, and one line after each option that ends.
  run 'b3<Enter>1e20<Enter>' --json
  [ "$(jq -c '[.schema, .numbers[0].kind, .numbers[0].text, (.numbers[0].value | tonumber)]' "$work/out")" = \
    '[2,"double"," 3.333333333333333D+19",33333333333333330000]' ] || fail "--json numbers: $(jq -c .numbers "$work/out")"
  run 'a0.5<Enter>12<Enter> b3<Enter>6<Enter> x' --each
  [ "$(jq -r '"\(.option) \(.numbers[0].value) \(.ending.how)"' "$work/out" | tr '\n' ,)" = \
    'A 24 null,B 2 null,null null normally,' ] || fail "--each: $(cut -c 1-200 "$work/out")"
  [ "$(wc -l <"$work/out")" -eq 3 ] || fail "--each: not one object a line"
else
  echo "jq is not installed: the JSON's members are left unchecked"
fi

[ "$failures" -eq 0 ] || exit 1
echo "the replay tool: options, refusals, escaped messages, JSON"
