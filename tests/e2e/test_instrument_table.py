"""The instrument, table and groove screens in the real program, reached
from the phrase screen of a project made with the New dialog: a sample
imported from the library into the instrument and played from the phrase,
then the table and groove screens with their defaults."""

import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session, write_test_wav

NAME_ROW = 10
NAME_COLUMN = 16
ANCHOR_ROW = 4
FIRST_CELL = 10  # channel 0 in the song, the phrases of a chain, the notes of a phrase
FORM_COLUMN = 10


def title(s):
    return s.title()


def cell(s, y, x, width):
    return s.row(y)[x:x + width]


class InstrumentTable(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_instrument_")
        self.lib = os.path.join(self.tmp, "lib")
        os.mkdir(self.lib)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def to_phrase_view(self, z):
        """A new project "zntr_AB"; chain 00 in the song, phrase 00 in the
        chain, and its phrase screen."""
        z.wait_for_text("Load", step="selection dialog")
        # A late release lets the key repeat step on to "Exit": A only once
        # "New" is the button shown selected.
        z.press("RIGHT")
        z.wait_for(lambda s: s.find("New") is not None and s.attr(*s.find("New")) == "b",
                   step="New highlighted")
        z.press("A")
        z.wait_for(lambda s: s.row(NAME_ROW).rstrip().endswith("zntr_"), step="name dialog")
        z.press("A", "RIGHT", "A")
        z.hold("A", "UP")
        z.wait_for(lambda s: s.row(NAME_ROW)[NAME_COLUMN:NAME_COLUMN + 2] == "AB", step="name AB typed")
        z.press("DOWN", "A")
        z.wait_for(lambda s: title(s) == "Song - zntr_AB", step="song view of the new project")
        z.press("A")
        z.wait_for(lambda s: cell(s, ANCHOR_ROW, FIRST_CELL, 2) == "00", step="chain 00 in the song")
        z.hold("R", "RIGHT")
        z.wait_for(lambda s: title(s) == "Chain 00", step="chain view")
        z.press("A")
        z.wait_for(lambda s: cell(s, ANCHOR_ROW, FIRST_CELL, 2) == "00", step="phrase 00 in the chain")
        z.hold("R", "RIGHT")
        z.wait_for(lambda s: title(s).startswith("Phrase 00"), step="phrase view")

    def test_a_sample_imported_into_the_instrument_plays(self):
        write_test_wav(os.path.join(self.lib, "tone.wav"), frames=44100)
        self.import_and_play()
        with open(os.path.join(self.lib, "tone.wav"), "rb") as f:
            library = f.read()
        with open(os.path.join(self.tmp, "zntr_AB", "samples", "tone.wav"), "rb") as f:
            self.assertEqual(f.read(), library)

    def test_a_24_bit_sample_is_imported_as_16_bit_and_plays(self):
        write_test_wav(os.path.join(self.lib, "tone.wav"), frames=44100, bits=24)
        with open(os.path.join(self.lib, "tone.wav"), "rb") as f:
            library = f.read()
        self.import_and_play()
        # The library's file stays as it was; the project's copy is the
        # 16-bit file of the same wave.
        with open(os.path.join(self.lib, "tone.wav"), "rb") as f:
            self.assertEqual(f.read(), library)
        sixteen = os.path.join(self.tmp, "sixteen.wav")
        write_test_wav(sixteen, frames=44100)
        with open(sixteen, "rb") as f:
            expected = f.read()
        with open(os.path.join(self.tmp, "zntr_AB", "samples", "tone.wav"), "rb") as f:
            self.assertEqual(f.read(), expected)

    def import_and_play(self):
        """Imports "tone.wav" of the library into instrument 00 of a new
        project, plays it from the phrase and quits."""
        with Session(root=self.tmp, samplelib=self.lib) as z:
            self.to_phrase_view(z)
            z.press("A")
            z.wait_for(lambda s: cell(s, ANCHOR_ROW, FIRST_CELL, 7) == "C  3I00",
                       step="note 60 with instrument 00 on step 0")

            z.hold("R", "RIGHT")
            s = z.wait_for(lambda s: title(s) == "Instrument 00", step="instrument view")
            self.assertTrue(s.row(ANCHOR_ROW)[FORM_COLUMN:].startswith("sample: "), str(s))
            # The first A says what the second will do.
            z.press("A")
            z.wait_for(lambda s: s.row(2)[0:6].rstrip() == "NEW?", step="the word of A, A")
            z.press("A")
            # The library lists "[..]" and "tone.wav"; the buttons start on
            # "Listen".
            z.wait_for_text("Import", step="import dialog")
            z.press("DOWN")
            z.wait_for(lambda s: s.find("tone.wav") is not None and
                       s.attr(*s.find("tone.wav")) == "d", step="tone.wav selected")
            z.press("RIGHT")
            z.wait_for(lambda s: s.find("Import") is not None and
                       s.attr(*s.find("Import")) == "b", step="Import highlighted")
            z.press("A")
            imported = os.path.join(self.tmp, "zntr_AB", "samples", "tone.wav")
            z.wait_file(imported, "the sample copied into the project")
            z.press("RIGHT")
            z.wait_for(lambda s: s.find("Exit") is not None and
                       s.attr(*s.find("Exit")) == "b", step="Exit highlighted")
            z.press("A")
            s = z.wait_for(lambda s: s.row(ANCHOR_ROW)[FORM_COLUMN:].rstrip() == "sample: tone.wav",
                           step="the form names the imported sample")
            self.assertEqual(s.row(ANCHOR_ROW + 22)[FORM_COLUMN:].rstrip(), "loop end: 000AC44")

            z.hold("R", "LEFT")
            s = z.wait_for(lambda s: title(s).startswith("Phrase 00"), step="back in the phrase view")
            self.assertTrue(title(s).startswith("Phrase 00   I00: tone"), title(s))
            self.assertEqual(z.audio_peak(), 0)
            z.press("START")
            z.wait_for_sound(step="the imported sample sounds")
            z.press("START")
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked")
            z.terminate()
            self.assertEqual(z.wait_exit("second close request"), 0, z.output())

    def test_table_and_groove_screens(self):
        with Session(root=self.tmp, samplelib=self.lib, audio="dummy") as z:
            self.to_phrase_view(z)
            z.hold("R", "DOWN")
            s = z.wait_for(lambda s: title(s) == "Table 00", step="table view")
            self.assertEqual(s.row(ANCHOR_ROW).rstrip(), "P G    00 ---- 0000 ---- 0000 ---- 0000")
            self.assertEqual(s.row(ANCHOR_ROW + 15).rstrip(), "       0F ---- 0000 ---- 0000 ---- 0000")
            # A command entered here stays in the table.
            z.hold("A", "RIGHT")
            z.wait_for(lambda s: cell(s, ANCHOR_ROW, 10, 4) == "ARPG", step="ARPG entered")
            z.hold("R", "UP")
            z.wait_for(lambda s: title(s).startswith("Phrase 00"), step="back in the phrase view")

            z.hold("R", "UP")
            s = z.wait_for(lambda s: title(s) == "Groove: 00", step="groove view")
            self.assertEqual(cell(s, ANCHOR_ROW, 7, 5), "00 06")
            self.assertEqual(cell(s, ANCHOR_ROW + 1, 7, 5), "01 06")
            self.assertEqual(cell(s, ANCHOR_ROW + 2, 7, 5), "02 --")
            z.hold("R", "DOWN")
            z.wait_for(lambda s: title(s).startswith("Phrase 00"), step="phrase view again")
            z.hold("R", "DOWN")
            s = z.wait_for(lambda s: title(s) == "Table 00", step="table view again")
            self.assertEqual(cell(s, ANCHOR_ROW, 10, 4), "ARPG")


if __name__ == "__main__":
    unittest.main()
