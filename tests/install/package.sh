#!/usr/bin/env bash
# package.sh SOURCE BUILD SCRATCH: cpack makes the Debian package of the build
# folder; it holds the installation under /usr and nothing else, stripped,
# with its dependencies taken from the shared libraries, and its programs run
# from a scratch root it is unpacked into (dpkg -x), away from the source and
# build folders.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
source_dir="$1" build="$2" scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
if ! out="$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" 2>&1)"; then
  fail "cpack failed: $out"
  finish
fi
debs=("$scratch"/out/orvane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "no single package: $out"; finish; }
deb="${debs[0]}"
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb"

files="$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./||' | sort)"
diff <(expected_files "$source_dir" | sed 's|^|usr/|' | sort) <(echo "$files") >/dev/null ||
  fail "the package's files differ from the expected ones (< expected, > packaged):
$(diff <(expected_files "$source_dir" | sed 's|^|usr/|' | sort) <(echo "$files"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = orvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0 ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
# The dependencies dpkg-shlibdeps found: the C library, the C++ library and Qt.
depends="$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
  grep -qxF "$lib" <<< "$depends" || fail "Depends lacks $lib: $(field Depends)"
done

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for p in orvane orvane-cli; do
  file -b "$root/usr/bin/$p" | grep -q ', stripped' || fail "usr/bin/$p is not stripped"
done
mkdir "$root/home"
run() {
  set -e
  cd "$1/home"
  "$1/usr/bin/orvane-cli" --version
  "$1/usr/bin/orvane" --version
  "$1/usr/bin/orvane-cli" check "$1/usr/share/orvane/examples/reactor" | head -n 1
}
export -f run
out="$(without_trees "$source_dir" "$build" bash -c 'run "$0"' "$root" 2>&1)" ||
  fail "the unpacked programs failed: $out"
[ "$(grep -v '^note:' <<< "$out")" = "orvane-cli 1.0
orvane 1.0
Experts: 6" ] || fail "the unpacked programs printed: $out"
finish
