"""Nothing a musician did is lost, in the real program: undo and redo
across two screens with the cursor following, the unsaved mark, the
save's note, the recovery copy after a kill -9 (recovered, or set aside),
and a quit signal that writes the copy and leaves at once."""

import os
import shutil
import signal
import tempfile
import unittest

from zintor_e2e import Session, focus_field, write_test_wav

ANCHOR_ROW = 4
FIRST_CELL = 10  # the column of channel 0, and of a chain's phrases
PROJECT = "zntr_undo"


def title(s):
    return s.title()


def first_cell(s, row=ANCHOR_ROW):
    return s.row(row)[FIRST_CELL:FIRST_CELL + 2]


def cursor_on(s, row):
    """Whether the first cell of `row` is drawn inverted (the cursor)."""
    return s.attr(FIRST_CELL, row) in "abcdef"


class UndoAndRecovery(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_undo_")
        self.project = os.path.join(self.tmp, PROJECT)
        os.makedirs(os.path.join(self.project, "samples"))
        write_test_wav(os.path.join(self.project, "samples", "tone.wav"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.project, name)

    def select_project(self, z):
        z.wait_for_text("Load", step="selection dialog")
        z.press("DOWN")  # entries: [..], undo
        z.wait_for(lambda s: s.find(" undo") is not None and
                   s.attr(s.find(" undo")[0] + 1, s.find(" undo")[1]) == "d", step="undo selected")
        z.press("A")

    def open_project(self, z):
        self.select_project(z)
        return z.wait_for(lambda s: title(s) == "Song - " + PROJECT, step="song view")

    def key(self, z, chord):
        z._xdotool("key", "--delay", "15", chord)

    def save(self, z):
        z.hold("R", "LEFT")
        z.wait_for(lambda s: title(s) == "Song - " + PROJECT, step="song view")
        z.hold("R", "UP")
        z.wait_for(lambda s: title(s).startswith("Project"), step="project view")
        focus_field(z, "Save Song", "Save Song focused")
        z.press("A")
        z.wait_for(lambda s: "Song saved" in s.row(0) and not s.unsaved(), step="the save's note")

    def test_undo_and_redo_follow_the_edits_across_two_screens(self):
        with Session(root=self.tmp, audio="dummy") as z:
            s = self.open_project(z)
            self.assertFalse(s.unsaved())
            z.press("A")
            z.wait_for(lambda s: first_cell(s) == "00" and s.unsaved(), step="chain 00 and the unsaved mark")
            z.hold("R", "RIGHT")
            z.wait_for(lambda s: title(s) == "Chain 00", step="chain view")
            z.press("A")
            z.wait_for(lambda s: first_cell(s) == "00", step="phrase 00 in the chain")
            z.press("DOWN", "DOWN")
            z.wait_for(lambda s: cursor_on(s, ANCHOR_ROW + 2), step="cursor two steps down")

            # The chain's edit goes first, the cursor back on its step.
            self.key(z, "ctrl+z")
            z.wait_for(lambda s: title(s) == "Chain 00" and first_cell(s) == "--" and cursor_on(s, ANCHOR_ROW),
                       step="phrase undone, cursor on its step")
            # Then the song's, on the song screen; back at the saved state.
            self.key(z, "ctrl+z")
            z.wait_for(lambda s: title(s) == "Song - " + PROJECT and first_cell(s) == "--" and not s.unsaved(),
                       step="chain undone in the song, no unsaved mark")
            # ctrl+z is not also B (plain z): nothing else changed.
            self.key(z, "ctrl+z")
            self.key(z, "ctrl+y")
            z.wait_for(lambda s: title(s) == "Song - " + PROJECT and first_cell(s) == "00" and s.unsaved(),
                       step="redo in the song")
            self.key(z, "ctrl+shift+z")
            z.wait_for(lambda s: title(s) == "Chain 00" and first_cell(s) == "00", step="redo in the chain")

            # The handheld's chord undoes too.
            z.hold("L", "LEFT")
            z.wait_for(lambda s: title(s) == "Chain 00" and first_cell(s) == "--", step="L + LEFT undoes")
            z.hold("L", "RIGHT")
            z.wait_for(lambda s: first_cell(s) == "00", step="L + RIGHT redoes")

            self.save(z)
            z.wait_for(lambda s: "Song saved" not in s.row(0), step="the note goes by itself", timeout=5)
            self.assertFalse(z.screen().unsaved())
            self.assertFalse(os.path.exists(self.path("zntrsav.autosave")))

    def edit_and_wait_for_the_copy(self, z):
        self.open_project(z)
        z.press("A")
        z.wait_for(lambda s: first_cell(s) == "00" and s.unsaved(), step="an unsaved edit")
        z.wait_file(self.path("zntrsav.autosave"), "the recovery copy")
        z.wait_for_log("Recovery copy written", "the log names the copy")

    def test_a_killed_program_offers_its_recovery_copy(self):
        with Session(root=self.tmp, audio="dummy", config={"AUTOSAVE": "1"}) as z:
            self.edit_and_wait_for_the_copy(z)
            z.proc.kill()
            z.proc.wait()
        self.assertFalse(os.path.exists(self.path("zntrsav.dat")), "the copy never writes the save file")

        with Session(root=self.tmp, audio="dummy") as z:
            self.select_project(z)
            z.wait_for_text("Recover unsaved work ?", step="asked to recover")
            z.press("LEFT", "A")  # Yes (No is the default)
            z.wait_for(lambda s: title(s) == "Song - " + PROJECT and first_cell(s) == "00" and s.unsaved(),
                       step="the edit is back, unsaved")
            self.assertFalse(os.path.exists(self.path("zntrsav.dat")))
            z.proc.kill()
            z.proc.wait()

        with Session(root=self.tmp, audio="dummy") as z:
            self.select_project(z)
            z.wait_for_text("Recover unsaved work ?", step="asked again")
            z.press("A")  # No, the default
            z.wait_for(lambda s: title(s) == "Song - " + PROJECT and first_cell(s) == "--" and not s.unsaved(),
                       step="the saved song")
            self.assertTrue(os.path.exists(self.path("zntrsav.autosave.old")))
            self.assertFalse(os.path.exists(self.path("zntrsav.autosave")))

    def test_a_quit_signal_writes_the_copy_and_leaves_at_once(self):
        with Session(root=self.tmp, audio="dummy", config={"AUTOSAVE": "0"}) as z:
            self.open_project(z)
            z.press("A")
            z.wait_for(lambda s: first_cell(s) == "00" and s.unsaved(), step="an unsaved edit")
            self.assertFalse(os.path.exists(self.path("zntrsav.autosave")), "AUTOSAVE=0 writes no copy")
            z.send_signal(signal.SIGTERM)
            self.assertEqual(z.wait_exit("quit on SIGTERM"), 0)
            self.assertIn("zntrsav.autosave", z.program_log())

        with Session(root=self.tmp, audio="dummy") as z:
            self.select_project(z)
            z.wait_for_text("Recover unsaved work ?", step="asked to recover")
            z.press("LEFT", "A")
            z.wait_for(lambda s: first_cell(s) == "00", step="the copy loads")


if __name__ == "__main__":
    unittest.main()
