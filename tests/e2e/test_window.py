"""The application window in the real program: the project selection, a
project opened from it, switching screens, and the desktop's close request
with a project open."""

import os
import tempfile
import shutil
import unittest

from zintor_e2e import Session, write_test_wav


class WindowSession(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_window_")
        self.project = os.path.join(self.tmp, "zntr_tune")
        os.makedirs(os.path.join(self.project, "samples"))
        write_test_wav(os.path.join(self.project, "samples", "tone.wav"))
        os.mkdir(os.path.join(self.tmp, "plain"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def open_project(self, z):
        s = z.wait_for_text("Load", step="selection dialog")
        self.assertTrue(s.contains("[plain]"), str(s))
        # Entries in name order: [..], [plain], tune.
        z.press("DOWN", "DOWN")
        z.wait_for(lambda s: s.find(" tune") is not None and
                   s.attr(s.find(" tune")[0] + 1, s.find(" tune")[1]) == "d", step="tune selected")
        z.press("A")
        return z.wait_for(lambda s: s.row(0).startswith("Song"), step="song view")

    def test_a_project_opens_and_r_with_a_direction_moves_between_screens(self):
        with Session(root=self.tmp, audio="dummy") as z:
            s = self.open_project(z)
            self.assertEqual(s.row(5)[:4], "SCPI")
            self.assertEqual(s.attr(0, 5), "3")  # the song is marked on the map
            z.hold("R", "UP")
            s = z.wait_for(lambda s: s.attr(0, 4) == "3", step="project screen")
            z.hold("R", "DOWN")
            z.wait_for(lambda s: s.row(0).startswith("Song"), step="back to the song")
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked with a project open")
            z.press("A")  # "No" is selected first
            z.wait_for(lambda s: not s.contains("Quit and lose faith ?"), step="box closed")
            self.assertIsNone(z.proc.poll())
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="asked again")
            z.terminate()
            self.assertEqual(z.wait_exit("second close request"), 0, z.output())

    def test_without_a_project_a_close_request_quits_at_once(self):
        with Session(root=self.tmp, audio="dummy") as z:
            z.wait_for_text("Load", step="selection dialog")
            z.terminate()
            self.assertEqual(z.wait_exit("close request"), 0, z.output())


if __name__ == "__main__":
    unittest.main()
