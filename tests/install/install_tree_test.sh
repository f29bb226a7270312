#!/usr/bin/env bash
# The install rules under a DESTDIR: the tree they lay out, the desktop entry, metainfo and manual
# pages as their validators see them, the icon sizes, manual pages that name every option the
# programs' --help shows, and the installed renderer at work under a scratch HOME without writing
# beside itself.
# Usage: install_tree_test.sh BUILD_DIR APP_ID
set -euo pipefail
build="$1" app_id="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
fail() { echo "FAIL: $*"; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR

DESTDIR="$root" cmake --install "$build" --prefix /usr > "$scratch/install.log"
echo "Installed tree:"
(cd "$root" && find . -type f | sort)

expected=(
  usr/bin/morsello usr/bin/morsello-render
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/share/man/man1/morsello.1 usr/share/man/man1/morsello-render.1
  usr/share/doc/morsello/README.md usr/share/doc/morsello/sound-servers.md
)
for size in 16 24 32 48 64 128 256 512; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
for file in "${expected[@]}"; do [ -s "$root/$file" ] || fail "$file is not installed"; done
[ -x "$root/usr/bin/morsello" ] && [ -x "$root/usr/bin/morsello-render" ] || fail "the programs are not executable"

# Each PNG is the size its directory names (the width and height of its IHDR chunk).
for size in 16 24 32 48 64 128 256 512; do
  png="$root/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
  read -r width height < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print(*struct.unpack(">II", d[16:24]))' "$png")
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x$height"
done

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
grep -qx 'Categories=AudioVideo;Audio;Music;Midi;' "$root/usr/share/applications/$app_id.desktop" || fail "categories"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"

# The manual pages render at 80 columns without a warning, and name every option of --help.
for program in morsello morsello-render; do
  page="$root/usr/share/man/man1/$program.1"
  MANWIDTH=80 man --warnings -l "$page" > "$scratch/$program.txt" 2> "$scratch/$program.warnings" || fail "man $program"
  [ ! -s "$scratch/$program.warnings" ] || { cat "$scratch/$program.warnings"; fail "man $program warns"; }
  grep -q "^EXIT STATUS" "$scratch/$program.txt" || fail "$program(1) has no exit status"
  grep -q "^ENVIRONMENT" "$scratch/$program.txt" || fail "$program(1) has no environment"
  grep -q "^FILES" "$scratch/$program.txt" || fail "$program(1) has no files"
  grep -q "^EXAMPLES" "$scratch/$program.txt" || fail "$program(1) has no examples"
  grep -q "@PROJECT_VERSION@" "$page" && fail "$program(1) has no version"
  options="$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u)"
  [ -n "$options" ] || fail "$program --help shows no option"
  for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$scratch/$program.txt" || fail "$program(1) does not describe $option"
  done
done
grep -q "SFDIR" "$scratch/morsello.txt" || fail "morsello(1) does not describe SFDIR"

# The installed renderer, run from a scratch HOME.
home="$scratch/home"
mkdir -p "$home"
version="$(HOME="$home" "$root/usr/bin/morsello-render" --version)"
[[ "$version" == "morsello-render "* ]] || fail "version: $version"
(cd "$home" && HOME="$home" "$root/usr/bin/morsello-render" -o short.wav --seconds 0.5 --stereo) || fail "render"
[ "$(stat -c %s "$home/short.wav")" -gt 44 ] || fail "the render is empty"
[ "$(ls "$root/usr/bin" | tr '\n' ' ')" = "morsello morsello-render " ] || fail "written beside the programs: $(ls "$root/usr/bin")"
echo "The install tree is complete and valid."
