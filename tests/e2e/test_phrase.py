"""The phrase screen in the real program: a note entered on the first step
of a fresh phrase, played through the disk audio driver, and stopped."""

import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session, write_test_wav

ANCHOR_ROW = 4
FIRST_CELL = 10  # channel 0 in the song, the phrases of a chain, the notes of a phrase
MARKER_COLUMN = 9


def title(s):
    return s.row(0).rstrip()


def marker_rows(s):
    """The steps the play marker is drawn on."""
    return [y - ANCHOR_ROW for y in range(ANCHOR_ROW, ANCHOR_ROW + 16)
            if s.row(y)[MARKER_COLUMN:MARKER_COLUMN + 1] in (">", "-")]


class Phrase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_phrase_")
        # A project folder as a new project starts out, with one sample:
        # a project without a save file gives instrument 00 sample 0.
        project = os.path.join(self.tmp, "zntr_tune")
        os.makedirs(os.path.join(project, "samples"))
        write_test_wav(os.path.join(project, "samples", "tone.wav"), frames=44100)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def open_project(self, z):
        z.wait_for_text("Load", step="selection dialog")
        # Entries: [..], tune.
        z.press("DOWN")
        z.wait_for(lambda s: s.find(" tune") is not None and
                   s.attr(s.find(" tune")[0] + 1, s.find(" tune")[1]) == "d", step="tune selected")
        z.press("A")
        z.wait_for(lambda s: title(s) == "Song - zntr_tune", step="song view")

    def test_a_note_entered_plays_and_stops(self):
        with Session(root=self.tmp) as z:
            self.open_project(z)
            z.press("A")
            z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", step="chain 00 in the song")
            z.hold("R", "RIGHT")
            z.wait_for(lambda s: title(s) == "Chain 00", step="chain view")
            z.press("A")
            z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", step="phrase 00 in the chain")
            z.hold("R", "RIGHT")
            s = z.wait_for(lambda s: title(s) == "Phrase 00", step="phrase view")
            self.assertEqual(s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 7], "----I--")

            z.press("A")
            s = z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 7] == "C  3I00",
                           step="note 60 with instrument 00 on step 0")
            self.assertTrue(title(s).startswith("Phrase 00   I00: "), title(s))

            z.press("START")
            s = z.wait_for(lambda s: len(marker_rows(s)) == 1, step="play marker shown")
            first = marker_rows(s)[0]
            z.wait_for(lambda s: len(marker_rows(s)) == 1 and marker_rows(s)[0] != first,
                       step="play marker moves on from step %d" % first)
            z.wait_for_sound(step="the note sounds")

            z.press("START")
            z.wait_for(lambda s: marker_rows(s) == [], step="stopped: no play marker")
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked")
            z.terminate()
            self.assertEqual(z.wait_exit("second close request"), 0, z.output())


if __name__ == "__main__":
    unittest.main()
