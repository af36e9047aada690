#!/usr/bin/env python3
"""Writes the benchmark project folder (default build/bench/zntr_bench): all
eight channels play a note on every sixteenth step for 32 bars at 125 BPM
(61.44 seconds; 125 BPM makes every tick exactly 882 frames), each channel
with its own looped sample and its own pitch pattern spanning four octaves.

Each channel holds a chain of sixteen one-bar phrases on song rows 0 and 1,
so the render's one-pass rule ends the song exactly when every channel is
back at row 0.

Usage: make_bench.py [OUTPUT_FOLDER]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zintor_project import RATE, Instrument, Noise, Project, Step, normalise  # noqa: E402


def looped_tone(seconds, partials, seed):
    """A few partials and a little noise; the instrument loops its second
    half."""
    n = int(seconds * RATE)
    noise = Noise(seed)
    steps = [(2 * math.pi * f / RATE, a) for f, a in partials]
    return normalise([sum(a * math.sin(w * i) for w, a in steps) + 0.05 * noise.next()
                      for i in range(n)], 0.7)


SAMPLES = [
    ("loop0.wav", 0.5, [(130.0, 1.0), (260.0, 0.5), (390.0, 0.3)]),
    ("loop1.wav", 0.5, [(196.0, 1.0), (392.0, 0.4), (588.0, 0.2)]),
    ("loop2.wav", 0.4, [(262.5, 1.0), (525.0, 0.3), (787.5, 0.25)]),
    ("loop3.wav", 0.4, [(65.0, 1.0), (130.0, 0.6), (195.0, 0.4), (260.0, 0.2)]),
    ("loop4.wav", 0.6, [(330.0, 1.0), (660.0, 0.2)]),
    ("loop5.wav", 0.6, [(440.0, 0.8), (880.0, 0.4), (1320.0, 0.2)]),
    ("loop6.wav", 0.8, [(98.0, 1.0), (147.0, 0.5), (196.0, 0.5)]),
    ("loop7.wav", 0.8, [(523.75, 0.6), (785.0, 0.3), (1047.5, 0.2)]),
]

# Semitone offsets of each channel's sixteen steps: every channel moves
# through four octaves at its own pace.
PATTERNS = [
    [0, 12, 7, 19, 24, 5, 17, 29, 3, 15, 10, 22, 36, 8, 20, 32],
    [7, 0, 19, 12, 5, 24, 17, 29, 10, 3, 22, 15, 8, 36, 20, 32],
    [24, 19, 12, 7, 0, 5, 10, 15, 20, 25, 30, 35, 31, 26, 21, 16],
    [0, 0, 12, 0, 7, 0, 19, 0, 3, 0, 15, 0, 10, 0, 22, 36],
    [36, 29, 24, 17, 12, 5, 0, 7, 14, 21, 28, 35, 30, 23, 16, 9],
    [5, 17, 10, 22, 15, 27, 20, 32, 25, 13, 18, 6, 11, 23, 4, 16],
    [12, 24, 36, 24, 12, 0, 12, 24, 7, 19, 31, 19, 7, 19, 31, 36],
    [2, 14, 26, 9, 21, 33, 4, 16, 28, 11, 23, 35, 6, 18, 30, 1],
]
BASE_NOTE = 36
BARS = 32


def build():
    p = Project(tempo=125, master=100)
    for number, (name, seconds, partials) in enumerate(SAMPLES):
        frames = looped_tone(seconds, partials, 31 + number)
        p.add_sample(name, frames)
        # Loop the second half of each sample, pan the channels apart.
        p.set_instrument(number, Instrument(name, volume=0x38, loopmode="loop",
                                            loopstart=len(frames) // 2,
                                            end=len(frames),
                                            pan=16 + number * 32))
    for channel in range(8):
        pattern = PATTERNS[channel]
        # One phrase per bar, transposed a little each bar by the chain.
        phrase = p.add_phrase({s: Step(BASE_NOTE + pattern[s], channel) for s in range(16)})
        first = p.add_chain([(phrase, (bar * 5) % 12) for bar in range(16)])
        second = p.add_chain([(phrase, (bar * 7) % 12) for bar in range(16)])
        p.set_cell(0, channel, first)
        p.set_cell(1, channel, second)
    return p


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, "..", "build", "bench",
                                                        "zntr_bench")
    build().save(folder)
    print(os.path.abspath(folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
