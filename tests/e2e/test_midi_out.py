"""The real program plays a song with a MIDI instrument: its note-on and
note-off bytes reach the serial port (a pseudo-terminal standing in for
the cable) in order, with one timing clock per tick, between a start and a
stop."""

import os
import select
import shutil
import sys
import tempfile
import time
import unittest

from zintor_e2e import Session

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from zintor_project import Project, Step  # noqa: E402

CLOCK, START, STOP = 0xF8, 0xFA, 0xFC
MIDI_INSTRUMENT = 0x80
TICKS_PER_STEP = 6  # the default groove


def title(s):
    return s.title()


def messages(stream):
    """The bytes as a list of messages: clocks, start and stop alone, the
    others as (status, data1, data2) tuples."""
    out = []
    i = 0
    while i < len(stream):
        b = stream[i]
        if b >= 0xF0:
            out.append(b)
            i += 1
        else:
            out.append(tuple(stream[i:i + 3]))
            i += 3
    return out


class MidiOut(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_midi_")
        project = Project(midi="GP2X Serial")
        # Two notes on the first MIDI instrument, eight steps apart; the
        # first lasts two ticks.
        project.midi_note_length[MIDI_INSTRUMENT] = 2
        phrase = project.add_phrase({0: Step(60, MIDI_INSTRUMENT), 8: Step(64, MIDI_INSTRUMENT)})
        project.set_cell(0, 0, project.add_chain([phrase]))
        project.save(os.path.join(self.tmp, "zntr_midi"))
        self.master, self.slave = os.openpty()

    def tearDown(self):
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def read_until(self, z, done, step, timeout=20.0):
        deadline = time.monotonic() + timeout
        while not done(self.received):
            if time.monotonic() > deadline:
                z.fail(step, "the port received only %s" % self.received.hex(" "))
            if select.select([self.master], [], [], 0.05)[0]:
                self.received += os.read(self.master, 4096)

    def test_a_midi_instrument_plays_its_notes_on_the_serial_port(self):
        self.received = b""
        config = {"GP2X_SERIAL": os.ttyname(self.slave), "MIDIDELAY": "0"}
        with Session(root=self.tmp, config=config) as z:
            z.wait_for_text("Load", step="selection dialog")
            z.press("DOWN")
            z.wait_for(lambda s: s.find(" midi") is not None and
                       s.attr(s.find(" midi")[0] + 1, s.find(" midi")[1]) == "d", step="midi selected")
            z.press("A")
            z.wait_for(lambda s: title(s) == "Song - zntr_midi", step="song view")
            self.assertEqual(self.received, b"")

            z.press("START")
            self.read_until(z, lambda r: bytes([0x90, 64, 0x7F]) in r, "the second note")
            z.press("START")
            self.read_until(z, lambda r: STOP in r, "stop")
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked")
            z.terminate()
            self.assertEqual(z.wait_exit("second close request"), 0, z.output())

        got = messages(self.received)
        shown = self.received.hex(" ")
        self.assertEqual(got[0], START, shown)
        self.assertEqual(got[-1], STOP, shown)
        # The notes in order, each on and off once (a note that has already
        # ended may be ended again when the next one starts or at the stop).
        notes = [m for m in got if isinstance(m, tuple) and m[0] & 0xE0 == 0x80]
        distinct = [m for i, m in enumerate(notes) if i == 0 or m != notes[i - 1]]
        self.assertEqual(distinct, [(0x90, 60, 0x7F), (0x80, 60, 0x00), (0x90, 64, 0x7F), (0x80, 64, 0x00)], shown)
        # One clock per tick: each note starts in its tick's queue, after
        # that tick's clock, right after the instrument's volume; ends two ticks (one clock)
        # later, and the second starts eight steps after the first.
        first = got.index((0x90, 60, 0x7F))
        second = got.index((0x90, 64, 0x7F))
        for on in (first, second):
            self.assertEqual(got[on - 1], (0xB0, 7, 0x7F), shown)
            self.assertEqual([m for m in got[:on] if not isinstance(m, tuple)][-1], CLOCK, shown)
            off = got.index((0x80, got[on][1], 0x00), on)
            self.assertEqual(got[on + 1:off].count(CLOCK), 1, shown)
        self.assertEqual(got[first + 1:second].count(CLOCK), 8 * TICKS_PER_STEP, shown)
        self.assertEqual([m for m in got if not isinstance(m, tuple) and m not in (CLOCK, START, STOP)], [], shown)

if __name__ == "__main__":
    unittest.main()
