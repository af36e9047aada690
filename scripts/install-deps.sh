#!/bin/sh
# Installs the Debian packages that building, testing and running the
# program need, when some are missing: as root, or through sudo. Both
# `make demo` and `make test` start with it, so each works on its own from
# a fresh clone.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config python3 libsdl1.2-dev libtinyxml-dev \
libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev sox \
xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick \
libasound2-dev libpng-dev timgm6mb-soundfont libflac-dev flac"

missing=
if command -v dpkg-query >/dev/null 2>&1; then
  for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing="$missing $p"
    fi
  done
fi
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=
elif command -v sudo >/dev/null 2>&1; then
  SUDO=sudo
else
  echo "These Debian packages are missing:$missing" >&2
  echo "Run this as root, or install them with apt-get." >&2
  exit 1
fi
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
