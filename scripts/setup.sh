#!/usr/bin/env bash
# Installs the Debian packages Morsello's build and tests need when they are missing, then
# configures and builds into the given directory. Sourced by start.sh and test.sh.
set -euo pipefail

MORSELLO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

MORSELLO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  sox alsa-utils python3
  librtaudio-dev librtmidi-dev libsamplerate0-dev libhwy-dev libasound2-dev libjack-jackd2-dev jackd2
  qt6-base-dev libgl-dev fonts-dejavu-core xvfb xauth xdotool imagemagick
  clang libclang-rt-dev llvm
  desktop-file-utils appstream man-db librsvg2-bin dpkg-dev file
  pipewire pipewire-bin wireplumber pipewire-pulse pipewire-jack pulseaudio-utils dbus-daemon
)

morsello_install_packages() {
  local missing=() package
  for package in "${MORSELLO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# morsello_build BUILD_DIR [CMAKE_ARGS...]
morsello_build() {
  local dir="$1"
  shift
  morsello_install_packages
  cmake -S "$MORSELLO_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
