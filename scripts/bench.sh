#!/bin/sh
# The render benchmark (run by `make bench`): builds zintor-render and the
# sample engine's benchmark, generates the dense benchmark project (eight
# channels, a note on every step, 61 s at 125 BPM, looped samples at varied
# pitches) and prints the real-time factor (audio seconds per CPU second,
# start-up and loading included) and the peak memory of the render, once for
# one pass of the song and once for ten minutes of it (memory must not grow
# with the length), then its start-up next to a peer renderer's (xmp,
# installed when missing, skipped with a note when that fails), the sample
# engine's Render benchmarks (one voice per frame, and eight voices through
# the engine against the simplest vectorised mixer of the same voices, timed
# in turn in one run, with their ratio), a flood of MIDI input, and the
# timing of the MIDI output of the real program (scripts/midi_timing.py:
# 20 s per tempo and buffer size, MIDI_SECONDS to change it; needs Xvfb and
# xdotool like the end-to-end tests).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
PROJECT=$BUILD/bench/zntr_bench
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
GENERATOR=
if command -v ninja >/dev/null 2>&1; then GENERATOR="-G Ninja"; fi

cmake -S "$ROOT" -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target zintor-render
if grep -q 'bench_SampleInstrumentBench' "$BUILD/build.ninja" 2>/dev/null || \
   [ -f "$BUILD/bench/Makefile" ]; then
  cmake --build "$BUILD" -j "$JOBS" --target bench_SampleInstrumentBench bench_MidiInputBench \
    bench_AudioDeviceTimingBench bench_PortTransitBench || true
fi
cmake --build "$BUILD" -j "$JOBS" --target zintor

rm -rf "$PROJECT"
python3 "$ROOT/scripts/make_bench.py" "$PROJECT" >/dev/null

echo
echo "== zintor-render, one pass of the benchmark song =="
python3 "$ROOT/scripts/measure_render.py" "$BUILD/tools/zintor-render" "$PROJECT" 5
echo
echo "== zintor-render, 600 seconds of the same song (memory must stay flat) =="
python3 "$ROOT/scripts/measure_render.py" "$BUILD/tools/zintor-render" "$PROJECT" 1 600

echo
echo "== start-up: a six-tick song, zintor-render and xmp in pairs =="
if ! command -v xmp >/dev/null 2>&1; then
  sh "$ROOT/scripts/install-deps.sh" xmp || echo "(xmp could not be installed)"
fi
python3 "$ROOT/scripts/measure_startup.py" "$BUILD/tools/zintor-render" 20

if [ -x "$BUILD/bench/bench_SampleInstrumentBench" ]; then
  echo
  echo "== sample engine: Render benchmark =="
  "$BUILD/bench/bench_SampleInstrumentBench" --benchmark_filter=Render
fi

if [ -x "$BUILD/bench/bench_MidiInputBench" ]; then
  echo
  echo "== MIDI input: a flood of 100 000 messages (peak memory must not grow) =="
  "$BUILD/bench/bench_MidiInputBench"
fi

if [ -x "$BUILD/bench/bench_UndoBench" ]; then
  echo
  echo "== undo history: an edit at the deepest history, bytes per step, 256 block pastes (<= 16 MiB) =="
  "$BUILD/bench/bench_UndoBench"
fi

echo
echo "== MIDI output timing: the real program's clock on a pseudo-terminal =="
HELPER=
if [ -x "$BUILD/bench/bench_AudioDeviceTimingBench" ]; then HELPER="$BUILD/bench/bench_AudioDeviceTimingBench"; fi
PORT_HELPER=
if [ -x "$BUILD/bench/bench_PortTransitBench" ]; then PORT_HELPER="$BUILD/bench/bench_PortTransitBench"; fi
ZINTOR_BIN="$BUILD/app/zintor" ZINTOR_DEVICE_TIMING="$HELPER" ZINTOR_PORT_TIMING="$PORT_HELPER" \
  python3 "$ROOT/scripts/midi_timing.py" --seconds "${MIDI_SECONDS:-20}"
