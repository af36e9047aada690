"""Short runs of the real program where things go wrong around it: a save
file that does not load, a save that cannot be written, no sound device,
and a mapping file or key settings it cannot use. Each time the musician
is told, or nothing shows at all, and the program goes on working."""

import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session, Xvfb, focus_field, highlighted, run_render, write_test_wav

ANCHOR_ROW = 4
FIRST_CELL = 10
NAME_ROW = 10
GARBAGE = b"\x00\xffnot a save <ZINTOR><SONG"


def title(s):
    return s.title()


def tree(folder):
    """Every entry under `folder`, by relative path, with a file's bytes
    (None for a folder)."""
    found = {}
    for base, dirs, files in os.walk(folder):
        for d in dirs:
            found[os.path.relpath(os.path.join(base, d), folder)] = None
        for f in files:
            path = os.path.join(base, f)
            with open(path, "rb") as h:
                found[os.path.relpath(path, folder)] = h.read()
    return found


class ShortRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zintor_short_")
        self.project = os.path.join(self.root, "zntr_tune")
        os.makedirs(os.path.join(self.project, "samples"))
        write_test_wav(os.path.join(self.project, "samples", "tone.wav"))
        self.save_file = os.path.join(self.project, "zntrsav.dat")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def session(self, **kw):
        return Session(root=self.root, xvfb=self.xvfb, **kw)

    def open_tune(self, z):
        z.wait_for_text("Load", step="selection dialog")
        z.press("DOWN")  # past "[..]"
        z.wait_for(lambda s: highlighted(s, "tune"), step="tune selected")
        z.press("A")
        z.wait_for(lambda s: title(s) == "Song - zntr_tune", step="song view")

    def dismiss(self, z, message, step):
        z.wait_for(lambda s: s.contains(message) and highlighted(s, "Ok"), step=step)
        z.press("A")
        z.wait_for(lambda s: not s.contains(message), step=step + ": box closed")

    def save_from_project_view(self, z, step):
        z.hold("R", "UP")
        z.wait_for(lambda s: title(s).startswith("Project"), step=step + ": project view")
        focus_field(z, "Save Song", step + ": Save Song focused")
        z.press("A")

    def quit(self, z):
        z.terminate()
        z.wait_for_text("Quit and lose faith ?", step="close asked")
        z.terminate()
        self.assertEqual(z.wait_exit("second close request"), 0, z.output())

    def test_an_unreadable_save_file_is_kept_aside_by_the_next_save(self):
        with open(self.save_file, "wb") as f:
            f.write(GARBAGE)
        with self.session(audio="dummy") as z:
            self.open_tune(z)
            self.dismiss(z, "zntrsav.dat could not be read", "unreadable save reported")
            # The file is left alone until the musician saves.
            with open(self.save_file, "rb") as f:
                self.assertEqual(f.read(), GARBAGE)
            self.assertFalse(os.path.exists(self.save_file + ".bak"))
            self.save_from_project_view(z, "save")
            z.wait_file(self.save_file, "new save written",
                        predicate=lambda p: os.path.exists(p + ".bak"))
            with open(self.save_file + ".bak", "rb") as f:
                self.assertEqual(f.read(), GARBAGE)
            info = run_render("--info", self.project)
            self.assertEqual(info.returncode, 0, info.stdout + info.stderr)
            self.assertFalse(z.screen().contains("Could not save the project"))
            self.quit(z)

    def test_a_save_that_cannot_be_written_changes_nothing_on_disk(self):
        with self.session(audio="dummy") as z:
            self.open_tune(z)
            self.save_from_project_view(z, "first save")
            z.wait_file(self.save_file, "first save written")
            # A folder with something in it where the save file was: it can
            # be neither replaced nor removed.
            os.remove(self.save_file)
            os.mkdir(self.save_file)
            with open(os.path.join(self.save_file, "keep.txt"), "w") as f:
                f.write("mine")
            before = tree(self.project)
            z.press("A")
            self.dismiss(z, "Could not save the project", "failed save reported")
            self.assertEqual(tree(self.project), before)
            self.quit(z)

    def test_without_a_sound_device_the_song_can_still_be_edited(self):
        with self.session(audio=None) as z:
            self.open_tune(z)
            self.dismiss(z, "Failed to initialize audio", "no audio reported")
            z.press("A")
            z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00",
                       step="chain 00 entered without audio")
            z.hold("R", "RIGHT")
            z.wait_for(lambda s: title(s) == "Chain 00", step="chain view without audio")
            self.quit(z)

    def test_mappings_and_keys_it_cannot_use_are_passed_over(self):
        bundled = os.path.join(os.path.dirname(os.environ.get("ZINTOR_BIN", "")), "config.xml")
        with open(bundled) as f:
            config = f.read()
        # Channels past the pad's buttons, hats, directions and axes, and a
        # pad that is not there, on keys the selection dialog does not need.
        odd_keys = config.replace('<KEY_B value="z"/>', '<KEY_B value="but:12345678901:0"/>')
        odd_keys = odd_keys.replace('<KEY_LSHOULDER value="a"/>', '<KEY_LSHOULDER value="joy:0:9-"/>')
        odd_keys = odd_keys.replace("</CONFIG>", """    <KEY_VOLINC value="but:0:99"/>
    <KEY_VOLDEC value="hat:0:7:9"/>
</CONFIG>""")
        self.assertEqual(odd_keys.count("value=\"but:") + odd_keys.count("value=\"hat:") +
                         odd_keys.count("value=\"joy:"), 4, odd_keys)
        cases = {
            "binary garbage mapping": {"mapping.xml": b"\x00\x01\xfe\xff<<MAPPINGS"},
            "mapping of unknown channels and nodes": {"mapping.xml": (
                '<MAPPINGS><MAP src="but:0:99" dst="/event/a"/><MAP src="hat:0:0:7" dst="/event/up"/>'
                '<MAP src="nothing" dst="/no/node"/><MAP/></MAPPINGS>')},
            "out-of-range channels in the config": {"config.xml": odd_keys},
        }
        for name, files in cases.items():
            with self.subTest(name), self.session(audio="dummy", bin_files=files) as z:
                z.wait_for_text("Load", step=name + ": selection dialog")
                # The bundled keys still move and press.
                z.press("RIGHT", "A")
                z.wait_for(lambda s: s.row(NAME_ROW).rstrip().endswith("zntr_"), step=name + ": name dialog")
                z.terminate()
                self.assertEqual(z.wait_exit(name + ": quit"), 0, z.output())


if __name__ == "__main__":
    unittest.main()
