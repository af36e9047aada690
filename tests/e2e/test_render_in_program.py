"""Render Mix and Render Stems on the project screen of the real program:
the song as it is on screen (an unsaved tempo change included) rendered
while it plays, byte for byte what zintor-render writes from the saved
project; a render cancelled with B leaves no file behind."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from zintor_e2e import Session, highlighted, run_render

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
ANCHOR_ROW = 4
STATUS_ROW = ANCHOR_ROW + 17


def title(s):
    return s.row(0).rstrip()


def focused(label):
    return lambda s: s.find(label) is not None and s.attr(*s.find(label)) == "d"


class RenderInProgram(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zintor_render_")
        self.demo = os.path.join(self.root, "zntr_demo")
        subprocess.run([sys.executable, os.path.join(SCRIPTS, "make_demo.py"), self.demo], check=True,
                       stdout=subprocess.DEVNULL)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.root + ".ref", ignore_errors=True)

    def open_project_view(self, z):
        z.wait_for_text(" demo", step="the demo listed")
        z.press("DOWN")
        z.wait_for(lambda s: highlighted(s, "demo"), step="demo selected")
        z.press("A")
        z.wait_for(lambda s: title(s) == "Song - zntr_demo", step="song screen of the demo")
        z.hold("R", "UP")
        return z.wait_for(lambda s: title(s).startswith("Project - Build"), step="project view")

    def audio_bytes(self, z):
        try:
            return os.path.getsize(z.audio_file)
        except OSError:
            return 0

    def test_render_mix_while_playing_equals_the_renderer(self):
        before = os.path.join(self.root, "before.wav")
        self.assertEqual(run_render("--quiet", "-o", before, self.demo).returncode, 0)
        with Session(root=self.root) as z:
            s = self.open_project_view(z)
            # The specified rows stay where they were; the render rows follow.
            self.assertEqual(s.row(ANCHOR_ROW + 12)[10:14], "Exit", str(s))
            self.assertEqual(s.row(ANCHOR_ROW + 14)[10:20], "Render Mix", str(s))
            self.assertEqual(s.row(ANCHOR_ROW + 15)[10:22], "Render Stems", str(s))
            tempo = s.row(ANCHOR_ROW)
            z.hold("A", "RIGHT")  # an edit that is not saved
            z.wait_for(lambda s: s.row(ANCHOR_ROW) != tempo, step="tempo changed")
            z.press("START")
            z.wait_for_sound(step="the song plays")
            z.press("UP")  # wraps to the last row
            z.wait_for(focused("Render Stems"), step="Render Stems focused")
            z.press("UP")
            z.wait_for(focused("Render Mix"), step="Render Mix focused")
            z.press("A")
            s = z.wait_for(lambda s: s.row(STATUS_ROW).startswith("Wrote mixdown.wav", 10),
                           step="render finished", timeout=60)
            self.assertRegex(s.row(STATUS_ROW)[10:].rstrip(), r"^Wrote mixdown\.wav \d+\.\d\d s$")
            # Playback went on through the render.
            played = self.audio_bytes(z)
            deadline = time.monotonic() + 10
            while self.audio_bytes(z) <= played and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertGreater(self.audio_bytes(z), played, "playback stopped")
            self.assertFalse(os.path.exists(os.path.join(self.demo, ".mixdown.wav.part")))
            # Nothing was saved: the save file on disk is the old one.
            cli = os.path.join(self.root, "unsaved.wav")
            self.assertEqual(run_render("--quiet", "-o", cli, self.demo).returncode, 0)
            with open(cli, "rb") as f:
                unsaved = f.read()
            with open(before, "rb") as f:
                self.assertEqual(f.read(), unsaved)

            z.press("START")  # stop, then save what is on screen
            z.press("UP", "UP", "UP")  # from Render Mix: Exit, midi, Save Song
            z.wait_for(focused("Save Song"), step="Save Song focused")
            z.press("A")
            z.wait_for(lambda s: os.path.getmtime(os.path.join(self.demo, "zntrsav.dat")) >
                       os.path.getmtime(before), step="saved")
        saved = os.path.join(self.root, "saved.wav")
        self.assertEqual(run_render("--quiet", "-o", saved, self.demo).returncode, 0)
        with open(saved, "rb") as f:
            expected = f.read()
        with open(os.path.join(self.demo, "mixdown.wav"), "rb") as f:
            got = f.read()
        self.assertEqual(len(got), len(expected))
        self.assertTrue(got == expected, "the program's render differs from zintor-render's")
        self.assertNotEqual(got, unsaved, "the unsaved edit is not in the render")

    def test_render_stems_then_a_cancelled_render_leaves_no_file(self):
        # A renderer that writes half a file, then waits to be stopped.
        slow = os.path.join(self.demo, "samples", "..", "slow-render")
        with open(slow, "w") as f:
            f.write("#!/bin/sh\n"
                    "while [ \"$1\" != -o ]; do shift; done\n"
                    "printf 'RIFF' > \"$2\"\n"
                    "echo '10%' >&2\n"
                    "exec sleep 60\n")
        os.chmod(slow, os.stat(slow).st_mode | stat.S_IXUSR)
        with Session(root=self.root, audio="dummy") as z:
            self.open_project_view(z)
            z.press("UP")
            z.wait_for(focused("Render Stems"), step="Render Stems focused")
            z.press("A")
            z.wait_for(lambda s: s.row(STATUS_ROW).startswith("Wrote stems", 10), step="stems written",
                       timeout=60)
        for c in range(8):
            name = "channel%d.wav" % c
            ours = os.path.join(self.demo, "stems", name)
            self.assertTrue(os.path.exists(ours), name)
        ref = os.path.join(self.root + ".ref")
        self.assertEqual(run_render("--quiet", "--split", "-o", ref, self.demo).returncode, 0)
        for c in range(8):
            name = "channel%d.wav" % c
            with open(os.path.join(self.demo, "stems", name), "rb") as a, open(os.path.join(ref, name), "rb") as b:
                self.assertTrue(a.read() == b.read(), name)

        os.remove(os.path.join(self.demo, "stems", "channel0.wav"))
        with Session(root=self.root, audio="dummy", config={"RENDERER": slow}) as z:
            self.open_project_view(z)
            z.press("UP", "UP")
            z.wait_for(focused("Render Mix"), step="Render Mix focused")
            z.press("A")
            z.wait_for(lambda s: s.row(STATUS_ROW).startswith("Rendering mix  10%", 10), step="progress shown")
            self.assertTrue(os.path.exists(os.path.join(self.demo, ".mixdown.wav.part")))
            z.press("B")
            z.wait_for(lambda s: s.row(STATUS_ROW).startswith("Render cancelled", 10), step="cancelled")
            self.assertFalse(os.path.exists(os.path.join(self.demo, ".mixdown.wav.part")))
            self.assertFalse(os.path.exists(os.path.join(self.demo, "mixdown.wav")))


if __name__ == "__main__":
    unittest.main()
