#!/usr/bin/env python3
"""Runs zintor-render on a project and prints its speed as audio seconds per
CPU second (user + system, start-up and loading included) and its peak
resident memory, from the child's resource usage.

Usage: measure_render.py ZINTOR_RENDER PROJECT_FOLDER [RUNS [SECONDS]]
The best of RUNS runs (default 5) is reported, next to the first. With
SECONDS, every run renders that many seconds (--seconds) instead of one pass
of the song, which shows whether memory grows with the length of a render.
"""

import os
import resource
import struct
import subprocess
import sys
import tempfile


def run_once(tool, project, out, seconds):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    extra = ["--seconds", str(seconds)] if seconds else []
    proc = subprocess.run([tool, "--quiet", "-o", out] + extra + [project],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.stderr.write(proc.stderr.decode(errors="replace"))
        raise SystemExit("zintor-render failed with status %d" % proc.returncode)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    with open(out, "rb") as f:
        header = f.read(44)
    frames = struct.unpack("<I", header[40:44])[0] // 4
    # ru_maxrss of RUSAGE_CHILDREN is the largest child so far, in KiB.
    return frames / 44100.0, cpu, after.ru_maxrss


def sample_bytes(project):
    total = 0
    folder = os.path.join(project, "samples")
    for name in os.listdir(folder):
        if name.lower().endswith(".wav"):
            total += os.path.getsize(os.path.join(folder, name)) - 44
    return total


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    tool, project = argv[1], argv[2]
    runs = int(argv[3]) if len(argv) > 3 else 5
    seconds = float(argv[4]) if len(argv) > 4 else 0
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "bench.wav")
        results = [run_once(tool, project, out, seconds) for _ in range(runs)]
    seconds = results[0][0]
    best = min(r[1] for r in results)
    first = results[0][1]
    rss_kib = max(r[2] for r in results)
    samples = sample_bytes(project)
    print("project:            %s" % os.path.abspath(project))
    print("audio rendered:     %.2f s" % seconds)
    print("CPU (user+system):  best %.3f s, first %.3f s (%d runs)" % (best, first, runs))
    print("CPU per song-second: best %.3f ms, first %.3f ms"
          % (1000.0 * best / seconds, 1000.0 * first / seconds))
    print("real-time factor:   %.0fx (best), %.0fx (first)  [target: 450x]"
          % (seconds / best if best > 0 else float("inf"),
             seconds / first if first > 0 else float("inf")))
    print("peak memory:        %.1f MiB resident; samples %.2f MiB (16-bit)  [target: 32 MiB + samples]"
          % (rss_kib / 1024.0, samples / 1048576.0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
