"""The program starts, shows its window and ends: with SDL's dummy video,
in a real X window, and with a video driver that does not exist."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from zintor_e2e import Session, StepFailed, program_path


def wait_for_log(path, text, proc, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path, "rb") as f:
                if text in f.read().decode("utf-8", "replace"):
                    return
        except OSError:
            pass
        if proc.poll() is not None:
            raise StepFailed("the program ended with status %d before logging %r" % (proc.returncode, text))
        time.sleep(0.02)
    raise StepFailed("no %r in the log after %.0f s" % (text, timeout))


class Headless(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="zintor_start_")
        self.root = os.path.join(self.tmp, "root")
        os.mkdir(self.root)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run_program(self, video, audio="dummy"):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["SDL_VIDEODRIVER"] = video
        env["SDL_AUDIODRIVER"] = audio
        return subprocess.Popen([program_path(), "ROOTFOLDER=" + self.root], cwd=self.tmp, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_dummy_video_starts_and_a_quit_ends_with_status_0(self):
        proc = self.run_program("dummy")
        log = os.path.join(self.tmp, "zntr.log")
        try:
            wait_for_log(log, "[DISPLAY] Creating SDL Window", proc)
            # SDL turns SIGTERM into its quit event.
            proc.send_signal(signal.SIGTERM)
            out, err = proc.communicate(timeout=10)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.assertEqual(proc.returncode, 0, err.decode("utf-8", "replace"))
        with open(log) as f:
            text = f.read()
        self.assertIn("[DISPLAY] Using driver dummy.", text)
        self.assertIn("[EVENT] SDEM:PostQuitMessage()", text)

    def test_a_video_driver_that_does_not_exist_is_reported(self):
        proc = self.run_program("nosuchdriver")
        out, err = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("cannot initialise SDL: No available video device", err.decode("utf-8", "replace"))
        with open(os.path.join(self.tmp, "zntr.log")) as f:
            self.assertIn("Failed to initialise SDL: No available video device", f.read())


class InAnXWindow(unittest.TestCase):
    def test_the_window_is_named_zintor_and_a_quit_ends_with_status_0(self):
        # The session finds the window by its caption ("Zintor").
        with Session(audio="dummy") as z:
            self.assertTrue(z.window)
            z.terminate()
            self.assertEqual(z.wait_exit("quit"), 0, z.output())
            self.assertIn("Using driver x11.", z.program_log())


if __name__ == "__main__":
    unittest.main()
