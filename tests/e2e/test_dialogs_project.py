"""The project dialogs and the project screen in the real program: a new
project made through the selection, saved and quit from the project view."""

import json
import os
import shutil
import tempfile
import unittest

from zintor_e2e import Session, run_render

NAME_ROW = 10
NAME_COLUMN = 16


def title(s):
    return s.title()


class ProjectDialogs(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_dialogs_")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def new_project_ab(self, z):
        z.wait_for_text("Load", step="selection dialog")
        z.press("RIGHT", "A")
        z.wait_for(lambda s: s.row(NAME_ROW).rstrip().endswith("zntr_"), step="name dialog")
        z.press("A", "RIGHT", "A")
        z.hold("A", "UP")
        z.wait_for(lambda s: s.row(NAME_ROW)[NAME_COLUMN:NAME_COLUMN + 2] == "AB", step="name AB typed")
        z.press("DOWN", "A")
        z.wait_for(lambda s: title(s) == "Song - zntr_AB", step="song view of the new project")

    def test_new_project_then_exit_from_a_second_start(self):
        with Session(root=self.tmp, audio="dummy") as z:
            self.new_project_ab(z)
            self.assertTrue(os.path.isdir(os.path.join(self.tmp, "zntr_AB", "samples")))
        with Session(root=self.tmp, audio="dummy") as z:
            s = z.wait_for_text(" AB", step="the new project listed")
            self.assertIn("[..]", s.text())
            z.press("LEFT")
            z.wait_for(lambda s: s.find("Exit") is not None and
                       s.attr(s.find("Exit")[0], s.find("Exit")[1]) == "b", step="Exit highlighted")
            z.press("A")
            self.assertEqual(z.wait_exit("Exit"), 0, z.output())

    def test_project_view_saves_and_exits(self):
        with Session(root=self.tmp, audio="dummy") as z:
            self.new_project_ab(z)
            z.hold("R", "UP")
            z.wait_for(lambda s: title(s).startswith("Project - Build"), step="project view")
            z.press("UP", "UP", "UP", "UP", "UP")  # from the tempo, wrapping: Render Stems, Render Mix, Exit, midi, Save Song
            z.wait_for(lambda s: s.find("Save Song") is not None and
                       s.attr(*s.find("Save Song")) == "d", step="Save Song focused")
            z.press("A")
            save_file = os.path.join(self.tmp, "zntr_AB", "zntrsav.dat")
            z.wait_file(save_file, "save file written")
            info = run_render("--info", os.path.join(self.tmp, "zntr_AB"))
            self.assertEqual(info.returncode, 0, info.stdout + info.stderr)
            self.assertIsInstance(json.loads(info.stdout), dict)

            z.press("DOWN", "DOWN")  # midi, Exit
            z.wait_for(lambda s: s.find("Exit") is not None and s.attr(*s.find("Exit")) == "d",
                       step="Exit focused")
            z.press("A")
            z.wait_for_text("Quit and lose faith ?", step="quit asked")
            z.press("LEFT")
            z.wait_for(lambda s: s.find("Yes") is not None and s.attr(*s.find("Yes")) == "b",
                       step="Yes selected")
            z.press("A")
            self.assertEqual(z.wait_exit("Yes"), 0, z.output())


if __name__ == "__main__":
    unittest.main()
