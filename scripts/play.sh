#!/bin/sh
# `make play`: builds the program and starts it in a window from a prepared
# folder (build/play): the bundled config.xml and mapping.xml, and a
# projects root holding a fresh copy of the generated demo project, so
# that a newcomer can load the demo and play it with the default keys.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
PLAY=$BUILD/play

sh "$ROOT/scripts/install-deps.sh"

GENERATOR=
if command -v ninja >/dev/null 2>&1; then GENERATOR="-G Ninja"; fi
cmake -S "$ROOT" -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target zintor

rm -rf "$PLAY"
mkdir -p "$PLAY/bin" "$PLAY/projects/samplelib"
cp "$ROOT/app/config.xml" "$ROOT/app/mapping.xml" "$PLAY/bin/"
python3 "$ROOT/scripts/make_demo.py" "$PLAY/projects/zntr_demo" >/dev/null
# The demo's samples double as a small library to import from.
cp "$PLAY/projects/zntr_demo/samples/"*.wav "$PLAY/projects/samplelib/" 2>/dev/null || true

cat <<KEYS
Keys: arrows move, x = A (edit, enter), z = B (back, copy), a = L, s = R
(hold R and press an arrow to change screen), return = START (play/stop).
In the selection, choose " demo" and press x on "Load"; return plays the song.
KEYS

cd "$PLAY/bin"
exec "$BUILD/app/zintor" ROOTFOLDER="$PLAY/projects" "$@"
