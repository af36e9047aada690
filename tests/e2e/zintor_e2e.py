"""Drives the real `zintor` program in a real X window, the way a musician
would: Xvfb for the display, real key presses through xdotool (XTEST), and
the program's text mirror of its screen ("TEXTDUMP") to see what it shows.

Nothing here sleeps for a fixed time to let the program catch up: every
step waits on the mirror (or on a file, or on the process) with a time-out,
and a time-out fails with the step's name and the screen as it was.

    with Session(root=tmp) as z:
        z.wait_for_text("Load", step="selection dialog")
        z.press("DOWN")
        z.hold("A", "UP")          # A held while UP is pressed
        z.wait_for(lambda s: s.row(0).startswith("Song"), step="song view")

The desktop keyboard defaults are used: arrows, x = A, z = B, a = L,
s = R, return = START.
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time

KEYS = {
    "LEFT": "Left",
    "RIGHT": "Right",
    "UP": "Up",
    "DOWN": "Down",
    "A": "x",
    "B": "z",
    "L": "a",
    "R": "s",
    "START": "Return",
    "F12": "F12",
}

REQUIRED_TOOLS = ["Xvfb", "xdotool", "xset"]

# SDL's disk audio driver writes one buffer per this many milliseconds of
# real time when told so (the default device buffer is 1024 frames).
AUDIO_BUFFER_MS = 23


class StepFailed(AssertionError):
    pass


def require_tools():
    missing = [t for t in REQUIRED_TOOLS if shutil.which(t) is None]
    if missing:
        raise StepFailed(
            "missing tools for the end-to-end tests: %s (install xvfb xdotool "
            "x11-xserver-utils: `make deps`)" % " ".join(missing))


class Screen:
    """One complete mirror: 30 rows of 40 characters and 30 rows of 40
    attributes (colour slot '0'-'5', or 'a'-'f' when inverted)."""

    def __init__(self, text):
        lines = text.split("\n")
        self.rows = lines[0:30]
        self.attrs = lines[31:61]

    def row(self, y):
        return self.rows[y] if 0 <= y < len(self.rows) else ""

    def title(self):
        """The title row without the unsaved mark in its last column."""
        return self.row(0)[:39].rstrip()

    def unsaved(self):
        return self.row(0)[39:40] == "*"

    def attr(self, x, y):
        line = self.attrs[y] if 0 <= y < len(self.attrs) else ""
        return line[x] if 0 <= x < len(line) else " "

    def text(self):
        return "\n".join(self.rows)

    def contains(self, needle):
        return any(needle in r for r in self.rows)

    def find(self, needle):
        """(column, row) of the first occurrence, or None."""
        for y, r in enumerate(self.rows):
            x = r.find(needle)
            if x >= 0:
                return x, y
        return None

    def inverted_cells(self):
        """(x, y) of every inverted cell."""
        cells = []
        for y, line in enumerate(self.attrs):
            for x, a in enumerate(line):
                if "a" <= a <= "f":
                    cells.append((x, y))
        return cells

    def __str__(self):
        ruler = "   " + "".join(str(i % 10) for i in range(40))
        body = "\n".join("%02d %s" % (y, r) for y, r in enumerate(self.rows))
        return ruler + "\n" + body


def highlighted(s, label):
    """Whether `label` shows, inverted, where it first occurs."""
    where = s.find(label)
    return where is not None and s.attr(*where) in "abcdef"


def focus_field(z, label, step, limit=20):
    """Moves the focus down a form until the field showing `label` is
    highlighted."""
    for _ in range(limit):
        s = z.screen()
        if s and highlighted(s, label):
            return s
        z.press("DOWN")
        z.wait_for(lambda s2, before=s: before is None or s2.rows != before.rows or
                   s2.attrs != before.attrs, step + " (focus moved)")
    z.fail(step, "field %r never took the focus" % label)


class Xvfb:
    """A private X server on a display of its own."""

    def __init__(self, size="1024x768x24", timeout=10.0):
        require_tools()
        # The server picks a free display itself and writes its number once
        # it takes connections: eight test runs on one machine never race
        # for the same number, and nothing polls for its socket.
        ready_r, ready_w = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(ready_w), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(ready_w,))
        finally:
            os.close(ready_w)
        answer = b""
        deadline = time.monotonic() + timeout
        try:
            while not answer.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([ready_r], [], [], left)[0]:
                    self.stop()
                    raise StepFailed("Xvfb did not come up in %.0f s" % timeout)
                chunk = os.read(ready_r, 16)
                if not chunk:
                    status = self.proc.wait()
                    self.proc = None
                    raise StepFailed("Xvfb ended at start (status %d)" % status)
                answer += chunk
        finally:
            os.close(ready_r)
        self.number = int(answer.strip())
        self.display = ":%d" % self.number
        # The program's own key repeat must be the only one.
        subprocess.run(["xset", "r", "off"], env=self.env(), check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        return e

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request(display, window):
    """What a window manager sends when its close button is pressed."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise StepFailed("cannot open display %s to send the close request" % display)
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def program_path():
    path = os.environ.get("ZINTOR_BIN")
    if not path or not os.path.exists(path):
        raise StepFailed("ZINTOR_BIN does not name the built program (%r)" % path)
    return path


def render_path():
    path = os.environ.get("ZINTOR_RENDER")
    if not path or not os.path.exists(path):
        raise StepFailed("ZINTOR_RENDER does not name the built renderer (%r)" % path)
    return path


class Session:
    """One run of the program in a fresh temporary "bin" folder holding the
    bundled config.xml and mapping.xml (found next to the program).

    root: the projects folder (ROOTFOLDER); a temporary one when None.
    samplelib: the sample library (SAMPLELIB); "root/samplelib" when None.
    config: extra KEY=VALUE settings for the command line.
    audio: SDL's audio driver ("disk" writes `audio_file`), or None to leave
    SDL_AUDIODRIVER unset (no sound device: the program must say so).
    """

    def __init__(self, root=None, samplelib=None, config=None, audio="disk", xvfb=None,
                 bin_files=None, timeout=20.0):
        self.timeout = timeout
        self.tmp = tempfile.mkdtemp(prefix="zintor_e2e_")
        self.bin = os.path.join(self.tmp, "bin")
        os.mkdir(self.bin)
        program_dir = os.path.dirname(program_path())
        for name in ("config.xml", "mapping.xml"):
            src = os.path.join(program_dir, name)
            if os.path.exists(src):
                shutil.copy(src, os.path.join(self.bin, name))
        for name, content in (bin_files or {}).items():
            mode = "wb" if isinstance(content, bytes) else "w"
            with open(os.path.join(self.bin, name), mode) as f:
                f.write(content)
        self.root = root or os.path.join(self.tmp, "root")
        os.makedirs(self.root, exist_ok=True)
        self.samplelib = samplelib
        self.mirror = os.path.join(self.bin, "screen.txt")
        self.audio_file = os.path.join(self.tmp, "audio.raw")
        self.config = dict(config or {})
        # A key held a little long on a loaded machine must not start the
        # program's own key repeat (a RIGHT that repeats moves past the
        # button the walk wanted); a test of the repeat sets its own delay.
        self.config.setdefault("KEYDELAY", "3000")
        self.audio = audio
        self.own_xvfb = xvfb is None
        self.xvfb = xvfb
        self.proc = None
        self.window = None
        self.last_screen = None
        self.log_path = os.path.join(self.tmp, "stdout.txt")

    # -- life cycle -------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, exc_type, exc, tb):
        self.close()
        return False

    def start(self):
        if self.xvfb is None:
            self.xvfb = Xvfb()
        env = self.xvfb.env()
        env["SDL_VIDEODRIVER"] = "x11"
        env.pop("SDL_AUDIODRIVER", None)
        if self.audio:
            env["SDL_AUDIODRIVER"] = self.audio
            env["SDL_DISKAUDIOFILE"] = self.audio_file
            env["SDL_DISKAUDIODELAY"] = str(AUDIO_BUFFER_MS)
        args = [program_path(), "ROOTFOLDER=" + self.root, "TEXTDUMP=" + self.mirror]
        if self.samplelib:
            args.append("SAMPLELIB=" + self.samplelib)
        for k, v in self.config.items():
            args.append("%s=%s" % (k, v))
        self.stdout = open(self.log_path, "wb")
        self.proc = subprocess.Popen(args, cwd=self.bin, env=env, stdout=self.stdout,
                                     stderr=subprocess.STDOUT)
        self.window = self._find_window()

    def _find_window(self):
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise StepFailed("the program ended at start with status %d:\n%s" %
                                 (self.proc.returncode, self.output()))
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Zintor"],
                               env=self.xvfb.env(), capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                wid = ids[0]
                # Without a window manager keys go to the window under the
                # pointer: put the pointer on it and give it the focus.
                subprocess.run(["xdotool", "mousemove", "--window", wid, "5", "5"],
                               env=self.xvfb.env(), check=False)
                subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=self.xvfb.env(),
                               check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                return wid
            time.sleep(0.02)
        raise StepFailed("no visible window named Zintor appeared\n" + self.output())

    def output(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def program_log(self):
        try:
            with open(os.path.join(self.bin, "zntr.log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.own_xvfb and self.xvfb:
            self.xvfb.stop()
            self.xvfb = None
        if getattr(self, "stdout", None):
            self.stdout.close()
            self.stdout = None
        if os.environ.get("ZINTOR_E2E_KEEP") is None:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def wait_exit(self, step, timeout=None):
        try:
            return self.proc.wait(timeout or self.timeout)
        except subprocess.TimeoutExpired:
            self.fail(step, "the program did not end")

    def terminate(self):
        """The window manager's close request: a WM_DELETE_WINDOW message
        to the window, which SDL turns into a quit event."""
        send_close_request(self.xvfb.display, int(self.window))

    def send_signal(self, number):
        self.proc.send_signal(number)

    # -- the screen -------------------------------------------------------

    def screen(self):
        try:
            with open(self.mirror, "r", encoding="ascii", errors="replace") as f:
                s = Screen(f.read())
        except OSError:
            return None
        self.last_screen = s
        return s

    def fail(self, step, why):
        shown = str(self.last_screen) if self.last_screen else "(no screen mirror written)"
        raise StepFailed("step '%s': %s\nscreen:\n%s\nprogram output:\n%s" %
                         (step, why, shown, self.output()[-2000:]))

    def wait_for(self, predicate, step, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            s = self.screen()
            if s is not None and len(s.rows) == 30 and predicate(s):
                return s
            if self.proc.poll() is not None:
                self.fail(step, "the program ended (status %d)" % self.proc.returncode)
            if time.monotonic() > deadline:
                self.fail(step, "timed out")
            time.sleep(0.01)

    def wait_for_text(self, text, step, timeout=None):
        return self.wait_for(lambda s: s.contains(text), step, timeout)

    def wait_for_row(self, y, prefix, step, timeout=None):
        return self.wait_for(lambda s: s.row(y).startswith(prefix), step, timeout)

    def wait_file(self, path, step, predicate=None, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            if os.path.exists(path) and (predicate is None or predicate(path)):
                return
            if time.monotonic() > deadline:
                self.fail(step, "file %s did not appear" % path)
            time.sleep(0.02)

    def wait_for_log(self, text, step, timeout=None):
        """Waits until the program's log ("zntr.log") holds `text`: the
        program's word that something it writes in place is whole."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while text not in self.program_log():
            if self.proc.poll() is not None:
                self.fail(step, "the program ended (status %d)" % self.proc.returncode)
            if time.monotonic() > deadline:
                self.fail(step, "no %r in the program's log" % text)
            time.sleep(0.02)

    # -- keys -------------------------------------------------------------

    def _xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.xvfb.env(), check=True)

    def press(self, *buttons):
        """Presses and releases each button in turn."""
        for b in buttons:
            self._xdotool("key", "--delay", "15", KEYS.get(b, b))

    def hold(self, held, *buttons):
        """Holds `held` (a button or a tuple of them) down while pressing
        and releasing each of `buttons`."""
        held = (held,) if isinstance(held, str) else tuple(held)
        for h in held:
            self._xdotool("keydown", "--delay", "15", KEYS.get(h, h))
        try:
            for b in buttons:
                self._xdotool("key", "--delay", "15", KEYS.get(b, b))
        finally:
            for h in reversed(held):
                self._xdotool("keyup", "--delay", "15", KEYS.get(h, h))

    def keydown(self, button):
        self._xdotool("keydown", "--delay", "15", KEYS.get(button, button))

    def keyup(self, button):
        self._xdotool("keyup", "--delay", "15", KEYS.get(button, button))

    # -- sound ------------------------------------------------------------

    def audio_peak(self):
        """Largest absolute sample in the disk driver's output so far."""
        try:
            with open(self.audio_file, "rb") as f:
                data = f.read()
        except OSError:
            return 0
        n = len(data) // 2
        if n == 0:
            return 0
        values = struct.unpack("<%dh" % n, data[:n * 2])
        return max(abs(v) for v in values)

    def wait_for_sound(self, step, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        while self.audio_peak() == 0:
            if time.monotonic() > deadline:
                self.fail(step, "the audio output stayed silent")
            time.sleep(0.05)


def run_render(*args, timeout=60):
    return subprocess.run([render_path()] + list(args), capture_output=True, text=True,
                          timeout=timeout)


def write_test_wav(path, frames=4410, period=100, amplitude=12000, bits=16):
    """A mono 44100 Hz WAV of a square wave that starts at zero: a sample
    that is plainly not silent when played. With bits=24 the same wave as
    24-bit PCM (each value times 256), whose 16-bit form is the 16-bit file."""
    samples = []
    for i in range(frames):
        if i == 0:
            samples.append(0)
        else:
            samples.append(amplitude if (i // (period // 2)) % 2 == 0 else -amplitude)
    if bits == 24:
        data = b"".join(struct.pack("<i", v * 256)[:3] for v in samples)
    else:
        data = struct.pack("<%dh" % len(samples), *samples)
    width = bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 44100, 44100 * width, width, bits)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)
