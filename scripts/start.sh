#!/usr/bin/env bash
# Sets up, builds and starts Morsello: its window when there is a display and no arguments;
# otherwise a demo session rendered with the headless renderer (the arguments go to it), played
# when a player and a sound device are at hand.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="$MORSELLO_ROOT/build/release"
morsello_build "$build" -DCMAKE_BUILD_TYPE=Release -DMORSELLO_TESTS=OFF
if [ $# -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/morsello"
fi
demo="${MORSELLO_DEMO:-$MORSELLO_ROOT/build/demo.wav}"
"$build/tools/morsello-render/morsello-render" -o "$demo" --stereo --rate 44100 --seconds 8 \
  --set GrainFreq=9000 --set GrainLengthRnd=120 --set GrainPitchRnd=60 --set PanRnd=220 \
  --at 88200:Gliss=-600 --at 176400:GrainPitch=9000 --stop-at 300000 "$@"
echo "Rendered $demo"
if command -v aplay >/dev/null && aplay -l 2>/dev/null | grep -q "^card"; then
  aplay -q "$demo" || true
fi
