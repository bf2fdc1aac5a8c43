#!/usr/bin/env bash
# Builds the Debian packages twice, each from a clean clone of the current
# commit, in folders of different names and depths, and compares every file
# meant to be reproducible byte for byte: the upstream tarball, the Debian
# part of the source, the source description and both binary packages. The
# .buildinfo and .changes files record the build's own path and time, and are
# left out. Prints the checksums; exits 1 on the first difference.
#
#   packaging/check_reproducible.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
first=$work/a
second=$work/elsewhere/deeper/voltamperix-second-clone
for clone in "$first" "$second"; do
  git clone -q --no-local "$PWD" "$clone"
  git -C "$clone" checkout -q "$(git rev-parse HEAD)"
  (cd "$clone" && bash packaging/build_deb.sh build-deb "$jobs" >build-deb.log 2>&1) ||
    { tail -40 "$clone/build-deb.log"; exit 1; }
done

status=0
cd "$first/build-deb"
files=(*.orig.tar.gz *.debian.tar.xz *.dsc *.deb)
for file in "${files[@]}"; do
  if ! cmp "$file" "$second/build-deb/$file"; then
    status=1
  fi
done
sha256sum "${files[@]}"
if [ "$status" -eq 0 ]; then
  echo "reproducible: ${#files[@]} files identical from $first and $second"
fi
exit "$status"
