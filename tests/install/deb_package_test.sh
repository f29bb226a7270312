#!/usr/bin/env bash
# The Debian package made from the install rules: its dependencies come from the libraries the
# programs link, and unpacked into a scratch root its renderer runs and plays exactly what the
# build tree's renderer plays.
# Usage: deb_package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR

(cd "$build" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
deb="$(ls "$scratch"/package/morsello_*.deb)"
dpkg-deb --info "$deb"
depends="$(dpkg-deb -f "$deb" Depends)"
# Every library the programs need comes with a package named in Depends.
libraries="$(ldconfig -p)"
for library in $(objdump -p "$build/src/morsello" "$build/tools/morsello-render/morsello-render" | awk '/NEEDED/ {print $2}' | sort -u); do
  path="$(awk -v lib="$library" '$1 == lib && !found {print $NF; found = 1}' <<< "$libraries")"
  [ -n "$path" ] || fail "$library is not found"
  # dpkg knows a file by the path its package ships it under, which a merged /usr may hide.
  package=""
  for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
    package="$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p')" || true
    [ -n "$package" ] && break
  done
  [ -n "$package" ] || fail "no package holds $library"
  [[ " $depends," == *" $package "* || " $depends," == *" $package,"* ]] || fail "Depends lacks $package for $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "section"

root="$scratch/root"
dpkg -x "$deb" "$root"
(cd "$root" && find . -type f | sort)
render="$root/usr/bin/morsello-render"
version="$("$render" --version)"
[ "$version" = "$("$build/tools/morsello-render/morsello-render" --version)" ] || fail "version: $version"
session=(--seconds 0.5 --stereo --rate 48000 --set PanRnd=200 --at 8192:GrainPitch=9000)
(cd "$scratch" && HOME="$scratch" "$render" -o packaged.wav "${session[@]}") || fail "the packaged renderer failed"
"$build/tools/morsello-render/morsello-render" -o "$scratch/built.wav" "${session[@]}"
cmp "$scratch/packaged.wav" "$scratch/built.wav" || fail "the packaged renderer plays something else"
[ -x "$root/usr/bin/morsello" ] || fail "no morsello in the package"
echo "The package installs and its renderer plays."
