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

    @unittest.skipIf(os.path.exists("/dev/fb0"), "this machine has a console frame buffer to draw on")
    def test_without_a_display_or_a_driver_it_ends_with_status_1_and_says_why(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("SDL_VIDEODRIVER", None)
        env["SDL_AUDIODRIVER"] = "dummy"
        proc = subprocess.Popen([program_path(), "ROOTFOLDER=" + self.root], cwd=self.tmp, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("zintor: cannot initialise SDL: no display: DISPLAY is not set and no console frame "
                      "buffer works", err.decode("utf-8", "replace"))
        # SDL's text-art drivers would have drawn the screen in the terminal.
        self.assertNotIn(b"\x1b", out + err)

    def test_a_video_driver_that_does_not_exist_is_reported(self):
        proc = self.run_program("nosuchdriver")
        out, err = proc.communicate(timeout=10)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("cannot initialise SDL: No available video device", err.decode("utf-8", "replace"))
        with open(os.path.join(self.tmp, "zntr.log")) as f:
            self.assertIn("Failed to initialise SDL: No available video device", f.read())


class HostileSettingsFiles(unittest.TestCase):
    """A settings file that is a FIFO, a link to /dev/zero or far too large
    is refused, said so in the log, and the program starts on its
    defaults: it opens its window and shows the project selection."""

    def start_with(self, config, mapping):
        z = Session(audio="dummy", timeout=10.0)
        try:
            for name, kind in (("config.xml", config), ("mapping.xml", mapping)):
                path = os.path.join(z.bin, name)
                if os.path.exists(path):
                    os.remove(path)
                if kind == "fifo":
                    os.mkfifo(path)
                elif kind == "zero":
                    os.symlink("/dev/zero", path)
                else:
                    with open(path, "w") as f:
                        f.write("<CONFIG>" + " " * (1024 * 1024) + "</CONFIG>")
            z.start()
            z.wait_for_text("Load", step="project selection with %s config, %s mapping" % (config, mapping))
            return z
        except BaseException:
            z.close()
            raise

    def test_each_kind_is_refused_and_the_program_starts(self):
        reasons = {"fifo": "is not a regular file", "zero": "is not a regular file",
                   "large": "is larger than 1048576 bytes"}
        for config, mapping in (("fifo", "zero"), ("zero", "large"), ("large", "fifo")):
            with self.subTest(config=config, mapping=mapping):
                z = self.start_with(config, mapping)
                try:
                    log = z.program_log()
                    self.assertIn("[*ERROR*] config.xml %s: not read, every setting takes its default" %
                                  reasons[config], log)
                    self.assertIn("[*ERROR*] mapping.xml %s: not read, only the configured and default keys "
                                  "are mapped" % reasons[mapping], log)
                    z.terminate()
                    self.assertEqual(z.wait_exit("quit"), 0, z.output())
                finally:
                    z.close()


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
