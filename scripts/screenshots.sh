#!/usr/bin/env bash
# Builds Morsello and takes screenshots of its main window under Xvfb: a 1280x800 screen gets the
# large layout; a 700x560 screen, or 101 dots per inch on the large screen, the compact one; a last
# picture shows the large layout with the "Command" menu open, and one the "I/O Options" dialog.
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

# shoot NAME WIDTHxHEIGHT DPI [KEYS [TITLE]]: the window on a fresh screen of that size and logical
# resolution, after the keys; with a title, the window of that title the keys opened.
shoot() {
  local name="$1" size="$2" dpi="$3" keys="${4:-}" title="${5:-}"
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
  sleep 1  # let the window and any open menu paint
  local shot="$window"
  if [ -n "$title" ]; then shot="$(timeout 30 xdotool search --sync --onlyvisible --name "$title" | head -1)"; fi
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$shot")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$name.png"
  if [ -n "$keys" ]; then xdotool key Escape Escape; sleep 0.5; fi  # close the menu or dialog first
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
