"""The screen explains itself in the real program: F1 opens the song
screen's key page and any button closes it, the gesture waiting for its
second half shows its word, and commands mapped to keys (queue-all, tempo
tap) show what they changed without another key."""

import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session

ANCHOR_ROW = 4
FIRST_CELL = 10
WORD_ROW = 2

MAPPING = """<?xml version="1.0"?>
<MAPPINGS>
    <MAP src="key:keyboard:g" dst="/sequencer/current/all/queue"/>
    <MAP src="key:keyboard:t" dst="/tempo/tap"/>
</MAPPINGS>
"""


class ExplainsItself(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_explain_")
        os.makedirs(os.path.join(self.tmp, "zntr_keys", "samples"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def open_project(self, z):
        z.wait_for_text("Load", step="selection dialog")
        z.press("DOWN")
        z.wait_for(lambda s: s.find(" keys") is not None and
                   s.attr(s.find(" keys")[0] + 1, s.find(" keys")[1]) == "d", step="keys selected")
        z.press("A")
        z.wait_for(lambda s: s.row(0).startswith("Song - zntr_keys"), step="song view")

    @staticmethod
    def word(s):
        return s.row(WORD_ROW)[0:6].rstrip()

    def test_key_page_gesture_words_and_mapped_commands(self):
        with Session(root=self.tmp, audio="dummy", bin_files={"mapping.xml": MAPPING}) as z:
            self.open_project(z)

            z.press("F1")
            s = z.wait_for(lambda s: s.row(0).rstrip() == "Song keys", step="key page")
            self.assertTrue(s.contains("clone or select"), str(s))
            self.assertTrue(s.contains("mute the channel"), str(s))
            # The closing press does nothing else: A would put a chain in.
            z.press("A")
            s = z.wait_for(lambda s: s.row(0).startswith("Song - zntr_keys"), step="page closed")
            self.assertEqual(s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2], "--")

            z.hold("B", "L")
            z.wait_for(lambda s: self.word(s) == "CLONE?", step="clone or select pending")
            z.press("DOWN")
            z.wait_for(lambda s: self.word(s) == "SELECT", step="selecting")
            z.press("B")
            z.wait_for(lambda s: self.word(s) == "", step="copied, the word gone")

            # Queue-all through the mapping: live mode shows at once.
            z.press("g")
            z.wait_for(lambda s: s.row(0).startswith("Live - zntr_keys"), step="live after queue-all")

            z.hold("R", "UP")
            s = z.wait_for(lambda s: s.row(0).startswith("Project"), step="project view")
            tempo = s.row(ANCHOR_ROW)
            self.assertIn("tempo: 138", tempo)
            z.press("t", "t", "t")
            z.wait_for(lambda s: s.row(ANCHOR_ROW) != tempo, step="tapped tempo shown")

            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked")
            z.terminate()
            self.assertEqual(z.wait_exit("second close request"), 0, z.output())


if __name__ == "__main__":
    unittest.main()
