#!/bin/sh
# The first command of the README (`make demo`): on a fresh Debian 12
# machine it installs what building and testing need (when run as root, or
# through sudo, and only what is missing: scripts/install-deps.sh), builds zintor-render, generates
# the demo project (its samples are synthesised by scripts/make_demo.py),
# renders it to a WAV file and prints where that file is.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
DEMO=$ROOT/demo/zntr_demo
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

sh "$ROOT/scripts/install-deps.sh"

GENERATOR=
if command -v ninja >/dev/null 2>&1; then GENERATOR="-G Ninja"; fi
cmake -S "$ROOT" -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$JOBS" --target zintor-render

rm -rf "$DEMO"
python3 "$ROOT/scripts/make_demo.py" "$DEMO" >/dev/null
"$BUILD/tools/zintor-render" "$DEMO"

echo
echo "The demo is rendered: $DEMO/mixdown.wav"
