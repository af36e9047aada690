"""A musician makes a song from start to finish with the real program:
creates a project, enters a chain, a phrase and a note, imports a sample,
plays it, saves, quits, starts again and loads it; then a screenshot."""

import json
import os
import shutil
import struct
import tempfile
import unittest
from xml.etree import ElementTree

from zintor_e2e import Session, Xvfb, focus_field, highlighted, run_render, write_test_wav

ANCHOR_ROW = 4  # first row of a view's main area
FIRST_CELL = 10  # channel 0 in the song, the phrases of a chain, the notes of a phrase
FORM_COLUMN = 10
MARKER_COLUMN = 9
# The program's own colours: the bundled config changes none of them.
BACKGROUND = (0xF1, 0xF1, 0x96)
HICOLOR2 = (0x8E, 0xA0, 0x4A)


def title(s):
    return s.title().strip()


def marker_rows(s):
    """The phrase steps the play marker is drawn on."""
    return [y - ANCHOR_ROW for y in range(ANCHOR_ROW, ANCHOR_ROW + 16)
            if s.row(y)[MARKER_COLUMN:MARKER_COLUMN + 1] in (">", "-")]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def configured_multiplier(config_path):
    """SCREENMULT from the bundled config, 1 when it sets none."""
    node = ElementTree.parse(config_path).getroot().find("SCREENMULT")
    return int(node.get("value")) if node is not None else 1


def read_bmp_pixel(path, x, y):
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp = struct.unpack_from("<H", data, 28)[0]
    bytes_pp = bpp // 8
    stride = (width * bytes_pp + 3) & ~3
    row = (height - 1 - y) if height > 0 else y
    p = offset + row * stride + x * bytes_pp
    b, g, r = data[p], data[p + 1], data[p + 2]
    return (r, g, b), width, abs(height)


class Walkthrough(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_walk_")
        self.root = os.path.join(self.tmp, "projects")
        self.lib = os.path.join(self.tmp, "library")
        os.makedirs(self.root)
        os.makedirs(self.lib)
        write_test_wav(os.path.join(self.lib, "square.wav"))
        self.xvfb = Xvfb()

    def tearDown(self):
        self.xvfb.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def session(self, **kw):
        return Session(root=self.root, samplelib=self.lib, xvfb=self.xvfb, **kw)

    def test_a_song_from_start_to_finish(self):
        project = os.path.join(self.root, "zntr_AB")
        with self.session() as z:
            # 1. The selection dialog on an empty root.
            z.wait_for(lambda s: s.contains("Load") and s.contains("New") and s.contains("Exit"),
                       "1 selection dialog")
            # 2. "New", the name AB, "Ok".
            z.press("RIGHT", "A")
            z.wait_for_text("zntr_", "2 new project dialog")
            z.press("A", "RIGHT", "A")
            z.hold("A", "UP")
            z.press("DOWN", "A")
            z.wait_for(lambda s: title(s) == "Song - zntr_AB", "2 song view of the new project")
            self.assertTrue(os.path.isdir(os.path.join(project, "samples")))

            # 3. Chain 00 on song row 0, phrase 00, note C 3 with instrument 00.
            z.press("A")
            z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", "3 chain 00 entered")
            z.hold("R", "RIGHT")
            z.wait_for(lambda s: title(s) == "Chain 00", "3 chain view")
            z.press("A")
            z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", "3 phrase 00 entered")
            z.hold("R", "RIGHT")
            z.wait_for(lambda s: title(s) == "Phrase 00", "3 phrase view")
            z.press("A")
            z.wait_for(lambda s: s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 7] == "C  3I00",
                       "3 note C 3 with instrument 00")

            # 4. The instrument: import the library's WAV.
            z.hold("R", "RIGHT")
            s = z.wait_for(lambda s: title(s) == "Instrument 00", "4 instrument view")
            self.assertTrue(s.row(ANCHOR_ROW)[FORM_COLUMN:].startswith("sample: "), str(s))
            z.press("A", "A")
            z.wait_for_text("Import", "4 import dialog")
            # The library lists "[..]" first; the buttons start on "Listen".
            z.wait_for_text("square.wav", "4 library listed")
            z.press("DOWN")
            z.wait_for(lambda s: highlighted(s, "square.wav"), "4 square.wav selected")
            z.press("RIGHT")
            z.wait_for(lambda s: highlighted(s, "Import"), "4 Import highlighted")
            z.press("A")
            imported = os.path.join(project, "samples", "square.wav")
            z.wait_file(imported, "4 sample copied into the project")
            z.press("RIGHT")
            z.wait_for(lambda s: highlighted(s, "Exit"), "4 Exit highlighted")
            z.press("A")
            z.wait_for(lambda s: title(s) == "Instrument 00" and
                       s.row(ANCHOR_ROW)[FORM_COLUMN:].rstrip() == "sample: square.wav",
                       "4 the form names the imported sample")
            with open(imported, "rb") as a, open(os.path.join(self.lib, "square.wav"), "rb") as b:
                self.assertEqual(a.read(), b.read())

            # 5. Play the phrase: the marker moves and the audio is not silent.
            z.hold("R", "LEFT")
            z.wait_for(lambda s: title(s).startswith("Phrase 00"), "5 back in the phrase")
            self.assertEqual(z.audio_peak(), 0)
            z.press("START")
            s = z.wait_for(lambda s: len(marker_rows(s)) == 1, "5 play marker shown")
            first = marker_rows(s)[0]
            z.wait_for(lambda s: len(marker_rows(s)) == 1 and marker_rows(s)[0] != first,
                       "5 play marker moves on from step %d" % first)
            z.wait_for_sound("5 the phrase is heard")
            z.press("START")
            z.wait_for(lambda s: marker_rows(s) == [], "5 stopped: no play marker")

            # 6. Save from the project view; the renderer reads what was saved.
            z.hold("R", "LEFT")
            z.wait_for(lambda s: title(s) == "Chain 00", "6 chain view")
            z.hold("R", "LEFT")
            z.wait_for(lambda s: title(s).startswith("Song"), "6 song view")
            z.hold("R", "UP")
            z.wait_for(lambda s: title(s).startswith("Project"), "6 project view")
            focus_field(z, "Save Song", "6 focus on Save Song")
            save_file = os.path.join(project, "zntrsav.dat")
            z.press("A")
            z.wait_file(save_file, "6 save file written", predicate=lambda p: b"square" in read_bytes(p))
            info = run_render("--info", project)
            self.assertEqual(info.returncode, 0, info.stderr)
            summary = json.loads(info.stdout)
            self.assertEqual(summary["song"], [{"row": "00", "chains": ["00"] + [None] * 7}])
            self.assertEqual([c["id"] for c in summary["chains"]], ["00"])
            self.assertEqual(summary["chains"][0]["steps"][0]["phrase"], "00")
            self.assertEqual([p["id"] for p in summary["phrases"]], ["00"])
            step0 = summary["phrases"][0]["steps"][0]
            self.assertEqual((step0["step"], step0["note"], step0["instrument"]), (0, 60, "00"))
            self.assertEqual(summary["instruments"][0]["id"], "00")
            self.assertEqual(summary["instruments"][0]["sample"], "square.wav")
            first_render = os.path.join(self.tmp, "first.wav")
            r = run_render("--quiet", "-o", first_render, project)
            self.assertEqual(r.returncode, 0, r.stderr)

            # 7. Exit, "Yes".
            focus_field(z, "Exit", "7 focus on Exit")
            z.press("A")
            z.wait_for_text("Quit and lose faith ?", "7 quit question")
            z.press("LEFT")
            z.wait_for(lambda s: highlighted(s, "Yes"), "7 Yes selected")
            z.press("A")
            self.assertEqual(z.wait_exit("7 the program ends"), 0, z.output())
        self.assertEqual(sorted(os.listdir(project)), ["samples", "zntrsav.dat"])
        self.assertEqual(os.listdir(os.path.join(project, "samples")), ["square.wav"])

        # 8. Start again and load the project.
        with self.session() as z:
            z.wait_for_text(" AB", "8 the project is listed")
            z.press("DOWN")
            z.wait_for(lambda s: highlighted(s, "AB"), "8 AB highlighted")
            z.press("A")
            z.wait_for(lambda s: title(s) == "Song - zntr_AB" and
                       s.row(ANCHOR_ROW)[FIRST_CELL:FIRST_CELL + 2] == "00", "8 the song is back")
            second_render = os.path.join(self.tmp, "second.wav")
            r = run_render("--quiet", "-o", second_render, project)
            self.assertEqual(r.returncode, 0, r.stderr)
            with open(first_render, "rb") as a, open(second_render, "rb") as b:
                first, second = a.read(), b.read()
            self.assertEqual(first, second)
            self.assertTrue(any(first[44:]), "the render is silent")

            # 9. A screenshot: background and cursor colours at the multiplier.
            z.press("F12")
            shot = os.path.join(z.bin, "zntr_shot_000.bmp")
            # The picture is written in place: it is whole once logged.
            z.wait_for_log("Saved screenshot ./zntr_shot_000.bmp", "9 screenshot written")
            mult = configured_multiplier(os.path.join(z.bin, "config.xml"))
            _, width, height = read_bmp_pixel(shot, 0, 0)
            self.assertEqual((width, height), (320 * mult, 240 * mult))
            # Both corners of the first pixel block: every screen pixel is a
            # mult x mult square.
            for x, y in ((0, 0), (mult - 1, mult - 1)):
                self.assertEqual(read_bmp_pixel(shot, x, y)[0], BACKGROUND, (x, y))
            cell = 8 * mult
            for x, y in ((0, 0), (mult - 1, mult - 1)):
                self.assertEqual(read_bmp_pixel(shot, FIRST_CELL * cell + x, ANCHOR_ROW * cell + y)[0],
                                 HICOLOR2, (x, y))
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", "9 close asks first")
            z.terminate()
            self.assertEqual(z.wait_exit("9 second close quits"), 0)

if __name__ == "__main__":
    unittest.main()
