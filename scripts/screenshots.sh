#!/usr/bin/env bash
# Builds Morsello and takes screenshots of its main window under Xvfb: a 1280x800 screen gets the
# large layout; a 700x560 screen, or 101 dots per inch on the large screen, the compact one; a last
# picture shows the large layout with the "Command" menu open, one the "I/O Options" dialog, and
# one the gesture window playing between four stored patches, its marker moved by the arrow keys,
# and one the sound view with a loaded voice and a dense cloud playing.
# Pictures go to the directory given
# (default build/screenshots).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

out="$(mkdir -p "${1:-$MORSELLO_ROOT/build/screenshots}" && cd "${1:-$MORSELLO_ROOT/build/screenshots}" && pwd)"
build="$MORSELLO_ROOT/build/release"
morsello_build "$build" -DCMAKE_BUILD_TYPE=Release -DMORSELLO_TESTS=OFF -DMORSELLO_BENCH=OFF
program="$build/src/morsello"
source "$MORSELLO_ROOT/scripts/headless.sh"

# The program needs a sound output to start: a JACK server with the dummy backend of its own.
morsello_start_jack "morsello-shots-$$" 48000 1024

# shoot NAME WIDTHxHEIGHT DPI [KEYS [TITLE [X,Y [MORE_KEYS]]]]: the window on a fresh screen of that
# size and logical resolution, after the keys; with a title, the window of that title the keys
# opened. X,Y: a click at that point of the main window after the keys, then the more keys.
shoot() {
  local name="$1" size="$2" dpi="$3" keys="${4:-}" title="${5:-}" click="${6:-}" more="${7:-}"
  Xvfb -displayfd 1 -screen 0 "${size}x24" -dpi 96 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
  local xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  # Without scaling Qt reports the font resolution as the screen's logical dots per inch.
  XDG_CONFIG_HOME="$work/config" SFDIR="$work" QT_QPA_PLATFORM=xcb QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI="$dpi" "$program" > "$work/$name.log" 2>&1 &
  local app=$!
  local window
  window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Morsello$' | head -1)"
  xdotool windowfocus --sync "$window"
  if [ -n "$keys" ]; then xdotool key --delay 200 $keys; fi
  if [ -n "$click" ]; then
    sleep 1
    xdotool mousemove --window "$window" "${click%,*}" "${click#*,}" click 1
  fi
  if [ -n "$more" ]; then xdotool key --delay 200 $more; fi
  sleep 1  # let the window and any open menu paint
  local shot="$window"
  if [ -n "$title" ]; then shot="$(timeout 30 xdotool search --sync --onlyvisible --name "$title" | head -1)"; fi
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$shot")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$name.png"
  # Close the menu or dialog the keys opened first; a click ends on the main window itself.
  if [ -n "$keys" ] && [ -z "$click" ]; then xdotool key Escape Escape; sleep 0.5; fi
  xdotool windowfocus --sync "$window" key Escape
  local status=0
  wait "$app" || status=$?
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  echo "$out/$name.png (Morsello ended with status $status)"
  : > "$work/display"
}

shoot large 1280x800 96
shoot compact 700x560 96
shoot compact-dpi 1280x800 101
shoot large-menu 1280x800 96 alt+m
shoot io-options 1280x800 96 "alt+m o" '^I/O Options$'

# The gesture window wants stored patches: a copy of the program with a bank A of four beside it.
with_patches="$work/with-patches"
mkdir -p "$with_patches/Patches"
cp "$program" "$with_patches/morsello"
python3 - "$with_patches/Patches/A.mbk" <<'PY'
import struct, sys
defaults = [0, 0, 4097, 0, 4086, 174, 0, 6062, 0, 0, 324, 0, 0, 6144, 0, 0, 0, 0, 0, 128, 0, 128, 0, 461, 0, 0, 0, 64]
changes = [{7: 12000, 13: 3072}, {7: 2000, 13: 12288, 16: 1024}, {10: 2500, 25: 256}, {7: 15000, 19: 16, 21: 16}]
name = b"nibbet_sine\0"
records = b""
for change in changes:
    values = [change.get(k, v) for k, v in enumerate(defaults)]
    records += struct.pack("<B3xI", 1, len(name)) + name + struct.pack("<28i", *values)
open(sys.argv[1], "wb").write(b"Mbnk" + struct.pack("<II", 100, len(changes)) + records)
PY
program="$with_patches/morsello" shoot gesture 1280x800 96 \
  "alt+m g shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right shift+Down shift+Down shift+Down shift+Down alt+p" \
  '^Patch gesture$'
shoot midi-response 1280x800 96 "alt+m m" '^Configure MIDI Response Options$'

# The sound view with a voice and a dense cloud: alsa-utils' spoken "Front center" loaded through
# the file dialog, then slot 1 of a bank beside the program recalled (about 600 grains sounding at
# once, a loop over the middle of the sound, random start and pitch) and played.
with_cloud="$work/with-cloud"
mkdir -p "$with_cloud/Patches"
cp "$program" "$with_cloud/morsello"
cp /usr/share/sounds/alsa/Front_Center.wav "$work/voice.wav"
python3 - "$with_cloud/Patches/A.mbk" <<'PY'
import struct, sys
defaults = [0, 0, 4097, 0, 4086, 174, 0, 6062, 0, 0, 324, 0, 0, 6144, 0, 0, 0, 0, 0, 128, 0, 128, 0, 461, 0, 0, 0, 64]
cloud = {0: 1200, 1: 96, 2: 1600, 7: 16000, 10: 1000, 13: 6144, 14: 48, 19: 96, 21: 96, 23: 200, 25: 256}
name = b"cloud\0"
values = [cloud.get(k, v) for k, v in enumerate(defaults)]
record = struct.pack("<B3xI", 1, len(name)) + name + struct.pack("<28i", *values)
open(sys.argv[1], "wb").write(b"Mbnk" + struct.pack("<II", 100, 1) + record)
PY
# A stored slot's button reads "Patch 1" and has no mnemonic: it is clicked.
program="$with_cloud/morsello" shoot sound-view 1280x800 96 "alt+i w v o i c e period w a v Return" "" 700,213 "alt+p"
