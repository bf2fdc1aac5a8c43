#!/usr/bin/env bash
# Runs the replay tool of a cross build under its emulator on every
# end-to-end case's key script and checks that it prints byte for byte what
# this machine's replay tool prints, and that both print the case's screen;
# then the same for short soaks of both builds.
#
#   tools/cross/compare_runs.sh CROSS_BUILD_DIR HOST_BUILD_DIR
#
# VX_EMULATOR names the emulator (qemu-aarch64 with the target's runtime by
# default), SOAK_KEYS the keys of each soak.
set -euo pipefail
cd "$(dirname "$0")/../.."

cross=$1
host=$2
read -r -a emulator <<<"${VX_EMULATOR:-qemu-aarch64 -L /usr/aarch64-linux-gnu}"
soak_keys=${SOAK_KEYS:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
cases=0
for file in tests/e2e/*/*.case; do
  cases=$((cases + 1))
  # The case's parts as tests/e2e/e2e_cases_test.cpp reads them.
  awk -v keys="$work/keys" -v screen="$work/screen" -v options="$work/options" '
    BEGIN { part = "head"; printf "" > keys; printf "" > screen; printf "" > options }
    part == "head" && $0 == "options: --attrs" { print "--attrs" > options; next }
    part == "head" && $0 == "keys:" { part = "keys"; next }
    part == "keys" && $0 == "screen:" { part = "screen"; next }
    part == "keys" { print > keys; next }
    part == "screen" { print > screen }
  ' "$file"
  read -r -a flags <"$work/options" || flags=()
  "$host/voltamperix-replay" "${flags[@]}" "$work/keys" >"$work/host"
  "${emulator[@]}" "$cross/voltamperix-replay" "${flags[@]}" "$work/keys" >"$work/cross"
  if ! cmp -s "$work/host" "$work/cross"; then
    echo "DIFFERENT: $file (cross build against this machine's)"
    diff "$work/host" "$work/cross" | head -20 || true
    failures=$((failures + 1))
  elif ! cmp -s "$work/screen" "$work/cross"; then
    echo "DIFFERENT: $file (both builds against the case's screen)"
    diff "$work/screen" "$work/cross" | head -20 || true
    failures=$((failures + 1))
  fi
done
echo "replay: $((cases - failures)) of $cases cases identical on both builds and to their screens"

# The soak's figures, all but the time it took, which no two runs share.
replay_failures=$failures
for seed in 1 2 3; do
  "$host/voltamperix-soak" --keys "$soak_keys" --seed "$seed" | grep -v '^time:' >"$work/host"
  "${emulator[@]}" "$cross/voltamperix-soak" --keys "$soak_keys" --seed "$seed" |
    grep -v '^time:' >"$work/cross"
  if ! cmp -s "$work/host" "$work/cross"; then
    echo "DIFFERENT: soak of $soak_keys keys, seed $seed"
    diff "$work/host" "$work/cross" | head -20 || true
    failures=$((failures + 1))
  fi
done
echo "soak: $((3 - failures + replay_failures)) of 3 soaks of $soak_keys keys with the same figures on both builds"
((failures == 0))
