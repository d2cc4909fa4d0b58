#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (run as root).
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
          clang clang-format libclang-rt-14-dev
          xvfb xdotool x11-utils x11-xkb-utils fonts-dejavu-core python3
          poppler-utils
          xauth dbus-daemon at-spi2-core python3-dbus imagemagick
          desktop-file-utils appstream dpkg-dev file
          strace iproute2)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
