#!/bin/sh
# The first command of the README (`make demo`): on a fresh Debian 12
# machine it installs what building and testing need (when run as root, or
# through sudo, and only what is missing), builds zintor-render, generates
# the demo project (its samples are synthesised by scripts/make_demo.py),
# renders it to a WAV file and prints where that file is.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
DEMO=$ROOT/demo/zntr_demo
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

PACKAGES="build-essential cmake ninja-build pkg-config python3 libsdl1.2-dev libtinyxml-dev \
libgtest-dev libgmock-dev libbenchmark-dev"

missing=
if command -v dpkg-query >/dev/null 2>&1; then
  for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing="$missing $p"
    fi
  done
fi
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then
    SUDO=
  elif command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "These Debian packages are missing:$missing" >&2
    echo "Run this script as root, or install them with apt-get." >&2
    exit 1
  fi
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

GENERATOR=
if command -v ninja >/dev/null 2>&1; then GENERATOR="-G Ninja"; fi
cmake -S "$ROOT" -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$JOBS" --target zintor-render

rm -rf "$DEMO"
python3 "$ROOT/scripts/make_demo.py" "$DEMO" >/dev/null
"$BUILD/tools/zintor-render" "$DEMO"

echo
echo "The demo is rendered: $DEMO/mixdown.wav"
