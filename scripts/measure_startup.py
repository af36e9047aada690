#!/usr/bin/env python3
"""Measures the start-up of zintor-render next to a peer renderer, xmp:
each renders a tiny song of its own (one short sample, one note, six ticks)
to a WAV file, so that the time is almost all exec, dynamic loading, start
and loading. The two run in pairs, alternately, so that a busy machine
slows both alike; the median and the best wall time of each are printed,
and the median CPU time (user + system): zintor-render forces its WAV file
to the disk before it returns (xmp does not), which the wall time includes
and the CPU time leaves out.

Usage: measure_startup.py ZINTOR_RENDER [PAIRS]
Without xmp on the PATH only zintor-render is measured, with a note.
"""

import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zintor_project import Instrument, Project, Step  # noqa: E402

SQUARE = [0.5 if (i // 32) % 2 == 0 else -0.5 for i in range(256)]


def write_project(folder):
    """One instrument on one note of one phrase, in song row 0."""
    p = Project(tempo=125)
    p.add_sample("square.wav", SQUARE)
    p.set_instrument(0, Instrument("square.wav", loopmode="loop", loopstart=0, end=len(SQUARE)))
    phrase = p.add_phrase({0: Step(60, 0)})
    p.set_cell(0, 0, p.add_chain([phrase]))
    p.save(folder)


def write_module(path):
    """A four-channel module: the same square as one sample, one note and a
    pattern break on the first row, so that the song lasts one row (six
    ticks at the default speed)."""
    header = b"startup".ljust(20, b"\0")
    words = len(SQUARE) // 2
    # name, length in words, finetune, volume 64, loop start 0, loop length
    first = b"square".ljust(22, b"\0") + struct.pack(">HBBHH", words, 0, 64, 0, words)
    empty = b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    samples = first + empty * 30
    orders = bytes([1, 127]) + bytes(128)
    pattern = bytearray(1024)
    period = 214  # C-3
    pattern[0:4] = bytes([(1 & 0xF0) | (period >> 8), period & 0xFF, ((1 & 0x0F) << 4) | 0x0, 0])
    pattern[4:8] = bytes([0, 0, 0x0D, 0x00])  # pattern break: the song ends after row 0
    data = bytes((int(v * 127) & 0xFF) for v in SQUARE)
    with open(path, "wb") as f:
        f.write(header + samples + orders + b"M.K." + bytes(pattern) + data)


def run(command):
    """Wall and CPU seconds of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.stderr.write(proc.stderr.decode(errors="replace"))
        raise SystemExit("%s failed with status %d" % (command[0], proc.returncode))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return elapsed, cpu


def report(name, runs):
    walls = [r[0] for r in runs]
    cpus = [r[1] for r in runs]
    print("%-14s wall median %6.2f ms, best %6.2f ms; CPU median %6.2f ms (%d runs)"
          % (name + ":", statistics.median(walls) * 1000, min(walls) * 1000,
             statistics.median(cpus) * 1000, len(runs)))


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    tool = argv[1]
    pairs = int(argv[2]) if len(argv) > 2 else 20
    peer = shutil.which("xmp")
    with tempfile.TemporaryDirectory() as tmp:
        project = os.path.join(tmp, "startup")
        write_project(project)
        module = os.path.join(tmp, "startup.mod")
        write_module(module)
        ours = [tool, "--quiet", "--ticks", "6", "-o", os.path.join(tmp, "ours.wav"), project]
        theirs = [peer, "--norc", "--quiet", "-o", os.path.join(tmp, "theirs.wav"), module] if peer else None
        # One untimed run each fills the page cache.
        run(ours)
        if theirs:
            run(theirs)
        mine, peers = [], []
        for _ in range(pairs):
            mine.append(run(ours))
            if theirs:
                peers.append(run(theirs))
    report("zintor-render", mine)
    if not peers:
        print("xmp:           not installed, no comparison (Debian package xmp)")
        return 0
    report("xmp", peers)
    for what, index in (("wall", 0), ("CPU", 1)):
        ratio = statistics.median(r[index] for r in mine) / statistics.median(r[index] for r in peers)
        print("ratio (%s):%s %.2fx xmp's median  [target: 1.00x or less]" % (what, " " * (5 - len(what)), ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
