# Sourced by the end-to-end scripts that drive the program from outside.
#
# wait_until WHAT COMMAND...: runs COMMAND again and again until it succeeds,
# for up to $wait_seconds (20 by default); past that the case fails through
# the script's own `fail`, which shows what the screen held.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + ${wait_seconds:-20}))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}
