#!/usr/bin/env bash
# Checks the packages packaging/build_deb.sh left in DEB_DIR: lintian on the
# whole upload, pedantic, with no errors and no warnings; no build path in
# either program, packed or as built; then the package installed from its
# file with apt-get (through sudo when not root), its programs run from where
# they were installed, its manual pages, desktop entry and README checked, its
# own tests (debian/tests) run on it, and the package removed again.
#
#   packaging/check_deb.sh DEB_DIR
set -euo pipefail
cd "$(dirname "$0")/.."

out=$1
version=$(dpkg-parsechangelog -S Version)
source_dir=$out/voltamperix-${version%-*}
deb=$(ls "$out"/voltamperix_"$version"_*.deb)
changes=$(ls "$out"/voltamperix_"$version"_*.changes)
ls "$out"/voltamperix-dbgsym_"$version"_*.deb >/dev/null

lintian --pedantic --fail-on error,warning "$changes"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/* "$source_dir"/obj-*/voltamperix "$source_dir"/obj-*/voltamperix-replay; do
  for path in "$PWD" "$(cd "$source_dir" && pwd)"; do
    if strings -a "$program" | grep -F "$path"; then
      echo "check-deb: $program keeps the build path $path"
      exit 1
    fi
  done
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "./$deb"
trap 'rm -rf "$unpacked"; "${sudo[@]}" apt-get remove -y -qq voltamperix' EXIT
/usr/bin/voltamperix --version
man -w voltamperix voltamperix-replay
hints=$(desktop-file-validate /usr/share/applications/voltamperix.desktop 2>&1) || true
[ -z "$hints" ] || { echo "check-deb: desktop-file-validate: $hints"; exit 1; }
test -f /usr/share/doc/voltamperix/README.md.gz
test -f /usr/share/doc/voltamperix/changelog.Debian.gz
(cd "$source_dir" && AUTOPKGTEST_TMP="$unpacked" sh debian/tests/replay-cases)
"${sudo[@]}" apt-get remove -y -qq voltamperix
trap 'rm -rf "$unpacked"' EXIT
echo "check-deb: $deb checked, installed, run and removed"
