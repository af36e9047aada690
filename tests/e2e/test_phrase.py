"""The phrase screen in the real program: in a project made with the New
dialog, a note entered on the first step of a fresh phrase, played through
the disk audio driver, and stopped; notes typed on the keyboard's piano
keys, saved and read back by the renderer."""

import json
import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session, focus_field, run_render, write_test_wav

NAME_ROW = 10
NAME_COLUMN = 16
ANCHOR_ROW = 4
FIRST_CELL = 10  # channel 0 in the song, the phrases of a chain, the notes of a phrase
MARKER_COLUMN = 9


def title(s):
    return s.title()


def marker_rows(s):
    """The steps the play marker is drawn on."""
    return [y - ANCHOR_ROW for y in range(ANCHOR_ROW, ANCHOR_ROW + 16)
            if s.row(y)[MARKER_COLUMN:MARKER_COLUMN + 1] in (">", "-")]


class Phrase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_phrase_")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def new_project(self):
        """Makes "zntr_AB" through the selection's New dialog."""
        with Session(root=self.tmp, audio="dummy") as z:
            z.wait_for_text("Load", step="selection dialog")
            z.press("RIGHT", "A")
            z.wait_for(lambda s: s.row(NAME_ROW).rstrip().endswith("zntr_"), step="name dialog")
            z.press("A", "RIGHT", "A")
            z.hold("A", "UP")
            z.wait_for(lambda s: s.row(NAME_ROW)[NAME_COLUMN:NAME_COLUMN + 2] == "AB", step="name AB typed")
            z.press("DOWN", "A")
            z.wait_for(lambda s: title(s) == "Song - zntr_AB", step="song view of the new project")
        return os.path.join(self.tmp, "zntr_AB")

    def open_project(self, z):
        z.wait_for_text("Load", step="selection dialog")
        # Entries: [..], AB.
        z.press("DOWN")
        z.wait_for(lambda s: s.find(" AB") is not None and
                   s.attr(s.find(" AB")[0] + 1, s.find(" AB")[1]) == "d", step="AB selected")
        z.press("A")
        z.wait_for(lambda s: title(s) == "Song - zntr_AB", step="song view")

    def open_fresh_phrase(self, z):
        """Chain 00 in the song, phrase 00 in the chain, the phrase screen."""
        self.open_project(z)
        z.press("A")
        z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", step="chain 00 in the song")
        z.hold("R", "RIGHT")
        z.wait_for(lambda s: title(s) == "Chain 00", step="chain view")
        z.press("A")
        z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", step="phrase 00 in the chain")
        z.hold("R", "RIGHT")
        return z.wait_for(lambda s: title(s) == "Phrase 00", step="phrase view")

    def test_piano_keys_type_notes_that_are_saved(self):
        project = self.new_project()
        with Session(root=self.tmp, audio="dummy") as z:
            self.open_fresh_phrase(z)
            z.press("q", "w", "e")
            s = z.wait_for(lambda s: s.row(ANCHOR_ROW + 2)[FIRST_CELL:FIRST_CELL + 7] == "E  3I00",
                           step="q w e typed")
            self.assertEqual(s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 7], "C  3I00", str(s))
            self.assertEqual(s.row(ANCHOR_ROW + 1)[FIRST_CELL:FIRST_CELL + 7], "D  3I00", str(s))
            self.assertEqual(s.row(ANCHOR_ROW + 17)[FIRST_CELL:].rstrip(), "Octave 3", str(s))
            self.assertEqual(s.inverted_cells()[0], (FIRST_CELL, ANCHOR_ROW + 3), "cursor on step 3")
            # Each typed note is one step of the history; ctrl+y (a piano
            # key with ctrl) redoes, it types nothing.
            z.press("ctrl+z")
            s = z.wait_for(lambda s: s.row(ANCHOR_ROW + 2)[FIRST_CELL:FIRST_CELL + 7] == "----I--",
                           step="the last note undone")
            self.assertEqual(s.row(ANCHOR_ROW + 1)[FIRST_CELL:FIRST_CELL + 7], "D  3I00", str(s))
            z.press("ctrl+y")
            s = z.wait_for(lambda s: s.row(ANCHOR_ROW + 2)[FIRST_CELL:FIRST_CELL + 7] == "E  3I00",
                           step="the note redone")
            self.assertEqual(s.row(ANCHOR_ROW + 3)[FIRST_CELL:FIRST_CELL + 7], "----I--", str(s))

            z.hold("R", "LEFT")
            z.wait_for(lambda s: title(s) == "Chain 00", step="chain view")
            z.hold("R", "LEFT")
            z.wait_for(lambda s: title(s).startswith("Song"), step="song view")
            z.hold("R", "UP")
            z.wait_for(lambda s: title(s).startswith("Project"), step="project view")
            focus_field(z, "Save Song", "focus on Save Song")
            save_file = os.path.join(project, "zntrsav.dat")
            z.press("A")
            z.wait_file(save_file, "save file written")
        info = run_render("--info", project)
        self.assertEqual(info.returncode, 0, info.stderr)
        steps = json.loads(info.stdout)["phrases"][0]["steps"]
        self.assertEqual([(st["step"], st["note"], st["instrument"]) for st in steps],
                         [(0, 60, "00"), (1, 62, "00"), (2, 64, "00")])

    def test_a_note_entered_plays_and_stops(self):
        project = self.new_project()
        # Never saved: on loading, instrument 00 gets the first sample.
        write_test_wav(os.path.join(project, "samples", "tone.wav"), frames=44100)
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
            self.assertTrue(title(s).startswith("Phrase 00   I00: tone"), title(s))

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
