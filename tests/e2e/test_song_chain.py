"""The song and chain screens in the real program: song and live mode, a
chain put into the song, opened, and a phrase put into it."""

import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session, write_test_wav

ANCHOR_ROW = 4
FIRST_CELL = 10  # the column of channel 0, and of a chain's phrases


def title(s):
    return s.title()


class SongAndChain(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_song_")
        project = os.path.join(self.tmp, "zntr_walk")
        os.makedirs(os.path.join(project, "samples"))
        write_test_wav(os.path.join(project, "samples", "tone.wav"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def open_project(self, z):
        z.wait_for_text("Load", step="selection dialog")
        # Entries: [..], walk.
        z.press("DOWN")
        z.wait_for(lambda s: s.find(" walk") is not None and
                   s.attr(s.find(" walk")[0] + 1, s.find(" walk")[1]) == "d", step="walk selected")
        z.press("A")
        z.wait_for(lambda s: title(s) == "Song - zntr_walk", step="song view")

    @staticmethod
    def first_cell(s):
        return s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2]

    def test_song_and_live_then_a_chain_and_its_phrase(self):
        with Session(root=self.tmp, audio="dummy") as z:
            self.open_project(z)
            self.assertEqual(self.first_cell(z.screen()), "--")
            z.hold("B", "LEFT")
            z.wait_for(lambda s: title(s) == "Live - zntr_walk", step="live mode")
            z.hold("B", "LEFT")
            z.wait_for(lambda s: title(s) == "Song - zntr_walk", step="song mode again")

            z.press("A")
            z.wait_for(lambda s: self.first_cell(s) == "00", step="chain 00 in the first cell")
            z.hold("R", "RIGHT")
            s = z.wait_for(lambda s: title(s) == "Chain 00", step="chain view")
            self.assertEqual(self.first_cell(s), "--")
            z.press("A")
            z.wait_for(lambda s: self.first_cell(s) == "00", step="phrase 00 in the first step")

            z.hold("R", "LEFT")
            s = z.wait_for(lambda s: s.row(0).startswith("Song"), step="back to the song")
            self.assertEqual(self.first_cell(s), "00")
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked")
            z.terminate()
            self.assertEqual(z.wait_exit("second close request"), 0, z.output())


if __name__ == "__main__":
    unittest.main()
