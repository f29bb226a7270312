#!/usr/bin/env bash
# Builds Morsello's Debian package from a release build: build/package/morsello_VERSION_ARCH.deb.
# Install it with `sudo apt install ./build/package/morsello_*.deb`.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="$MORSELLO_ROOT/build/package"
morsello_build "$build" -DCMAKE_BUILD_TYPE=Release -DMORSELLO_TESTS=OFF -DMORSELLO_BENCH=OFF
(cd "$build" && cpack -G DEB -B "$build" > cpack.log) || { cat "$build/cpack.log"; exit 1; }
deb="$(ls "$build"/morsello_*.deb)"
dpkg-deb --info "$deb"
echo "Built $deb"
