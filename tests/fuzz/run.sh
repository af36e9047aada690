#!/bin/bash
# Runs every fuzz program of a fuzz build for SECONDS seconds each, seeded
# from the corpora the seed writer generates. Fails on the first finding
# (crash, leak, time-out, undefined behaviour); the input that found it is
# left in BUILD/fuzz-artifacts/ to become a regression test.
#   tests/fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:?build folder}
seconds=${2:-10}
bin=$build/tests/fuzz
corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts"

if [ -x "$bin/fuzz_seed_writer" ]; then
  "$bin/fuzz_seed_writer" "$corpus" >/dev/null
fi
# The demo's save file is a song that uses every part of the format.
demo=$(mktemp -d)
if python3 "$(dirname "$0")/../../scripts/make_demo.py" "$demo" >/dev/null 2>&1; then
  for name in SaveFileFuzz SongRenderFuzz; do
    mkdir -p "$corpus/$name"
    cp "$demo/zntrsav.dat" "$corpus/$name/seed-demo"
  done
fi
rm -rf "$demo"

status=0
for target in "$bin"/fuzz_*Fuzz; do
  name=$(basename "$target")
  name=${name#fuzz_}
  mkdir -p "$corpus/$name"
  log=$build/fuzz-$name.log
  if "$target" "$corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz $name: ${runs:-?} executions in ${seconds}s, no findings"
  else
    echo "fuzz $name: FINDING (see $log and $artifacts)"
    tail -40 "$log"
    status=1
  fi
done
exit $status
