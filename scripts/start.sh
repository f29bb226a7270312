#!/usr/bin/env bash
# Sets up, builds and starts Morsello: its window when there is a display and no arguments;
# otherwise the demo (scripts/demo.sh) rendered with the headless renderer (the arguments go to it),
# played when a player and a sound device are at hand.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="$MORSELLO_ROOT/build/release"
morsello_build "$build" -DCMAKE_BUILD_TYPE=Release -DMORSELLO_TESTS=OFF
if [ $# -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/src/morsello"
fi
demo="${MORSELLO_DEMO:-$MORSELLO_ROOT/build/demo.wav}"
bash "$MORSELLO_ROOT/scripts/demo.sh" "$build/tools/morsello-render/morsello-render" "$demo" "$@"
echo "Rendered $demo"
if command -v aplay >/dev/null && aplay -l 2>/dev/null | grep -q "^card"; then
  aplay -q "$demo" || true
fi
