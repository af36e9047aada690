"""Builds Zintor project folders from Python: the save file "zntrsav.dat"
(XML with the PROJECT, SONG, INSTRUMENTBANK, TABLES, GROOVES and MIXER
sections) and 16-bit mono WAV samples in its "samples" sub-folder.

Only the standard library is used, so the generators run on a bare
python3. Everything written here is what the program itself would save:
arrays in the 64-byte DATA-chunk encoding, commands as their four
characters, 16-bit parameters little-endian, instrument parameters in
container order (the "sample" parameter first, because choosing a sample
resets "start", "loopstart" and "end").
"""

import math
import os
import struct

RATE = 44100
EMPTY = 0xFF

# Instrument parameters of a sample instrument in container order, with
# the defaults a new instrument has.
SAMPLE_PARAMS = [
    ("sample", None),
    ("volume", 128),
    ("interpol", "linear"),
    ("crush", 16),
    ("crushdrive", 255),
    ("downsample", 0),
    ("root note", 60),
    ("fine tune", 127),
    ("pan", 127),
    ("filter cut", 255),
    ("filter res", 0),
    ("filter type", 0),
    ("filter mode", "original"),
    ("start", 0),
    ("loopmode", "none"),
    ("loopstart", 0),
    ("end", 0),
    ("table", -1),
    ("table automation", False),
    ("feedback tune", 176),
    ("feedback mix", 0),
]
SAMPLE_PARAM_NAMES = [name for name, _ in SAMPLE_PARAMS]


def note(name):
    """'C-4' / 'D#5' / 'Bb3' -> semitone number; octave 4 starts at 60."""
    letters = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    base = letters[name[0].upper()]
    rest = name[1:]
    if rest.startswith("#"):
        base += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        base -= 1
        rest = rest[1:]
    rest = rest.lstrip("-")
    return 12 * (int(rest) + 1) + base


def semis(n):
    """A chain transposition of n semitones as the unsigned byte stored."""
    return n & 0xFF


def _code(cmd):
    cmd = cmd.ljust(4)
    if len(cmd) != 4:
        raise ValueError("command codes have four characters: %r" % cmd)
    return cmd.encode("ascii")


def data_chunks(name, blob, indent):
    """The DATA-chunk encoding of a byte array under an element `name`."""
    pad = " " * indent
    lines = ["%s<%s>" % (pad, name)]
    for start in range(0, len(blob), 64):
        chunk = blob[start:start + 64]
        if all(b == chunk[0] for b in chunk):
            lines.append('%s    <DATA VALUE="%d" LENGTH="%d" />'
                         % (pad, chunk[0], len(chunk)))
        else:
            lines.append("%s    <DATA>%s</DATA>" % (pad, chunk.hex().upper()))
    lines.append("%s</%s>" % (pad, name))
    return lines


class Step:
    __slots__ = ("note", "instr", "cmd1", "param1", "cmd2", "param2")

    def __init__(self, note=EMPTY, instr=EMPTY, cmd1="----", param1=0,
                 cmd2="----", param2=0):
        self.note, self.instr = note, instr
        self.cmd1, self.param1 = cmd1, param1
        self.cmd2, self.param2 = cmd2, param2


class Table:
    def __init__(self):
        self.cmd = [["----"] * 16 for _ in range(3)]
        self.param = [[0] * 16 for _ in range(3)]

    def set(self, row, column, cmd, param=0):
        self.cmd[column][row] = cmd
        self.param[column][row] = param
        return self

    def empty(self):
        return all(c == "----" for col in self.cmd for c in col) and \
            all(p == 0 for col in self.param for p in col)


class Instrument:
    def __init__(self, sample, **params):
        self.values = dict(SAMPLE_PARAMS)
        self.values["sample"] = sample
        for key, value in params.items():
            name = key.replace("_", " ")
            if name not in self.values:
                raise KeyError("no instrument parameter %r" % name)
            self.values[name] = value
        # Only parameters that differ from a fresh instrument are written,
        # except "sample" which always is; "end" is written only when set
        # (otherwise the sample's length, set when the sample is chosen).
        self.explicit = {"sample"} | {k.replace("_", " ") for k in params}

    @staticmethod
    def text(value):
        if isinstance(value, bool):
            return "true" if value else "false"
        return str(value)


class Project:
    """A project in memory; `save(folder)` writes it as a project folder."""

    def __init__(self, tempo=138, master=100, transpose=0, midi=None):
        self.tempo, self.master, self.transpose = tempo, master, transpose
        # The MIDI port's name ("GP2X Serial"); None leaves the setting out.
        self.midi = midi
        # MIDI instrument (0x80-0x8F) -> its "note length" in ticks (0: the
        # note lasts until the next one).
        self.midi_note_length = {}
        self.song = bytearray([EMPTY] * 2048)
        self.chain_phrase = bytearray([EMPTY] * 4080)
        self.chain_transpose = bytearray(4080)
        self.phrases = {}
        self.instruments = {}
        self.tables = {}
        self.grooves = bytearray(([6, 6] + [EMPTY] * 14) * 32)
        self.samples = {}
        self._next_chain = 0
        self._next_phrase = 0

    # -- arrangement --------------------------------------------------------
    def add_phrase(self, steps):
        """steps: dict step -> Step (or a 16-entry list). Returns its number."""
        number = self._next_phrase
        if number > 0xFE:
            raise ValueError("out of phrases")
        self._next_phrase += 1
        phrase = [Step() for _ in range(16)]
        items = steps.items() if isinstance(steps, dict) else enumerate(steps)
        for index, step in items:
            if step is not None:
                phrase[index] = step
        self.phrases[number] = phrase
        return number

    def add_chain(self, entries):
        """entries: list of phrase numbers or (phrase, transpose) pairs."""
        number = self._next_chain
        if number > 0xFE:
            raise ValueError("out of chains")
        self._next_chain += 1
        for step, entry in enumerate(entries):
            phrase, transpose = entry if isinstance(entry, tuple) else (entry, 0)
            self.chain_phrase[number * 16 + step] = phrase
            self.chain_transpose[number * 16 + step] = semis(transpose)
        return number

    def set_cell(self, row, channel, chain):
        self.song[row * 8 + channel] = chain

    def set_groove(self, number, steps):
        row = list(steps) + [EMPTY] * (16 - len(steps))
        self.grooves[number * 16:number * 16 + 16] = bytes(row)

    def set_table(self, number, table):
        self.tables[number] = table

    def set_instrument(self, number, instrument):
        self.instruments[number] = instrument

    def add_sample(self, name, frames):
        """frames: floats in -1..1 (mono)."""
        self.samples[name] = frames

    # -- writing ------------------------------------------------------------
    def _phrase_arrays(self):
        notes = bytearray([EMPTY] * 4080)
        instrs = bytearray([EMPTY] * 4080)
        cmd1 = bytearray(b"----" * 4080)
        cmd2 = bytearray(b"----" * 4080)
        par1 = bytearray(8160)
        par2 = bytearray(8160)
        for number, phrase in self.phrases.items():
            for s, step in enumerate(phrase):
                i = number * 16 + s
                notes[i], instrs[i] = step.note, step.instr
                cmd1[i * 4:i * 4 + 4] = _code(step.cmd1)
                cmd2[i * 4:i * 4 + 4] = _code(step.cmd2)
                par1[i * 2:i * 2 + 2] = struct.pack("<H", step.param1)
                par2[i * 2:i * 2 + 2] = struct.pack("<H", step.param2)
        return notes, instrs, cmd1, par1, cmd2, par2

    def xml(self):
        out = ["<ZINTOR>"]
        out.append('    <PROJECT VERSION="1.3">')
        for name, value in (("tempo", self.tempo), ("master", self.master),
                            ("wrap", "false"), ("transpose", self.transpose)):
            out.append('        <PARAMETER NAME="%s" VALUE="%s" />' % (name, value))
        if self.midi is not None:
            out.append('        <PARAMETER NAME="midi" VALUE="%s" />' % self.midi)
        out.append("    </PROJECT>")

        out.append("    <SONG>")
        notes, instrs, cmd1, par1, cmd2, par2 = self._phrase_arrays()
        for name, blob in (("SONG", self.song), ("CHAINS", self.chain_phrase),
                           ("TRANSPOSES", self.chain_transpose),
                           ("NOTES", notes), ("INSTRUMENTS", instrs),
                           ("COMMAND1", cmd1), ("PARAM1", par1),
                           ("COMMAND2", cmd2), ("PARAM2", par2)):
            out += data_chunks(name, bytes(blob), 8)
        out.append("    </SONG>")

        out.append("    <INSTRUMENTBANK>")
        for number in sorted(self.instruments):
            inst = self.instruments[number]
            out.append('        <INSTRUMENT ID="%02X" TYPE="Sample">' % number)
            for name in SAMPLE_PARAM_NAMES:
                if name in inst.explicit:
                    out.append('            <PARAM NAME="%s" VALUE="%s" />'
                               % (name, Instrument.text(inst.values[name])))
            out.append("        </INSTRUMENT>")
        for channel in range(16):
            out.append('        <INSTRUMENT ID="%02X" TYPE="Midi">' % (0x80 + channel))
            length = self.midi_note_length.get(0x80 + channel, 0)
            for name, value in (("channel", channel), ("note length", length),
                                ("volume", 255), ("table", -1),
                                ("table automation", "false")):
                out.append('            <PARAM NAME="%s" VALUE="%s" />' % (name, value))
            out.append("        </INSTRUMENT>")
        out.append("    </INSTRUMENTBANK>")

        out.append("    <TABLES>")
        for number in sorted(self.tables):
            table = self.tables[number]
            if table.empty():
                continue
            out.append('        <TABLE ID="%02X">' % number)
            for column in range(3):
                codes = b"".join(_code(c) for c in table.cmd[column])
                params = b"".join(struct.pack("<H", p) for p in table.param[column])
                out += data_chunks("CMD%d" % (column + 1), codes, 12)
                out += data_chunks("PARAM%d" % (column + 1), params, 12)
            out.append("        </TABLE>")
        out.append("    </TABLES>")

        out.append("    <GROOVES>")
        out += data_chunks("DATA", bytes(self.grooves), 8)
        out.append("    </GROOVES>")
        out.append("    <MIXER />")
        out.append("</ZINTOR>")
        return "\n".join(out) + "\n"

    def save(self, folder):
        samples = os.path.join(folder, "samples")
        os.makedirs(samples, exist_ok=True)
        for name, frames in self.samples.items():
            write_wav(os.path.join(samples, name), frames)
        with open(os.path.join(folder, "zntrsav.dat"), "w", encoding="ascii") as f:
            f.write(self.xml())


def write_wav(path, frames):
    """16-bit mono 44100 Hz PCM; values are clipped to -1..1."""
    pcm = bytearray(len(frames) * 2)
    for i, v in enumerate(frames):
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        struct.pack_into("<h", pcm, i * 2, s)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(pcm), b"WAVE",
                         b"fmt ", 16, 1, 1, RATE, RATE * 2, 2, 16,
                         b"data", len(pcm))
    with open(path, "wb") as f:
        f.write(header)
        f.write(pcm)


# -- small synthesis helpers -------------------------------------------------

class Noise:
    """A fixed-seed generator, so that every run writes the same bytes."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        # xorshift32
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return (x / 2147483648.0) - 1.0


def normalise(frames, peak):
    top = max(abs(v) for v in frames) or 1.0
    return [v * peak / top for v in frames]


def single_cycle(length, harmonics):
    """One cycle of a band-limited wave: harmonics is [(number, amplitude)]."""
    return [sum(a * math.sin(2 * math.pi * h * i / length) for h, a in harmonics)
            for i in range(length)]
