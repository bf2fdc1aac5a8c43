#!/usr/bin/env bash
# Builds the Debian source and binary packages in DEB_DIR from what git holds:
# the upstream tarball made from the tree without debian/ (git archive, so
# that the same commit always gives the same bytes), the source unpacked
# beside it, then dpkg-buildpackage there. Tracked files changed since the
# last commit are taken as they are; untracked ones are not.
#
#   packaging/build_deb.sh DEB_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

out=$1
jobs=${2:-$(nproc)}
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
name=voltamperix-$upstream

# A tree with changes gets a commit object of its own for the archive, made
# without touching the branch, the index or the working tree.
tree=$(git stash create)
if [ -n "$tree" ]; then
  echo "deb: packaging the tracked files as they are, changes not yet committed included"
else
  tree=HEAD
fi

rm -rf "$out"
mkdir -p "$out"
git archive --format=tar --prefix="$name/" "$tree" -- . ':(exclude)debian' |
  gzip -9n >"$out/voltamperix_$upstream.orig.tar.gz"
git archive --format=tar --prefix="$name/" "$tree" | tar -x -C "$out"
cd "$out/$name"
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc
