"""MIDI output timing of the real program: plays a generated project with a
MIDI instrument into a pseudo-terminal named by GP2X_SERIAL and prints how
evenly the timing clocks arrive and how close the note-ons are to their
tick.

Usage: midi_timing.py [--seconds S] [--tempos 125,180]
                      [--buffers 256,default,2048] [--driver dummy|disk]
                      [--device-helper bench_AudioDeviceTimingBench]
                      [--port-helper bench_PortTransitBench] [--repeat N]

Needs the built program (ZINTOR_BIN) and, like the end-to-end tests, Xvfb
and xdotool: the program is driven by key presses in a real window.

The audio device is SDL's dummy one by default. On its own it sleeps whole
milliseconds after each callback (5 ms for 5.8 at 256 frames), relative to
whenever it woke, so its stream wanders from a straight line and runs off
the nominal rate; the program paces it to the nominal rate itself. The
disk device (SDL_DISKAUDIODELAY, whole milliseconds) is left as SDL runs
it. With the device helper, the device's own pacing without the program
comes first (what the program's pacing takes out); with the port helper,
each run measures the pseudo-terminal alone beside it (what the kernel and
the machine add on the way).

Figures per run (times from CLOCK_MONOTONIC as the bytes are read from the
port, between the MIDI start and stop, the first second left out):
  interval mean / sd  the time between consecutive clocks (ms);
  line max            the largest distance of a clock from the straight
                      line fitted through all of them (ms);
  step max            the largest difference between one interval and
                      the mean: the jitter from clock to clock, without
                      any slow wander of the audio device's pacing (the
                      disk device's relative sleeps shift the rest of the
                      stream at every late wake-up, and the MIDI follows
                      the audio);
  note-on mean / max  each note-on's distance from its tick's place on the
                      fitted line (ms);
  >1ms / latest       the program's own count (from its log) of the ticks
                      it sent more than 1 ms after their moment, and the
                      latest (ms): what the port adds on the way (the
                      kernel's pseudo-terminal hands bytes over from a
                      worker thread of ordinary priority) is not in it.

  port                the line max of the pseudo-terminal alone, measured
                      during the same run (bench_PortTransitBench: a
                      writer sending one clock byte per tick at exact
                      moments to a second pseudo-terminal, read the same
                      way): a stall of the machine or of the kernel's
                      hand-over shows in both columns.
"""

import argparse
import math
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import zintor_e2e  # noqa: E402
from zintor_e2e import Session  # noqa: E402
from zintor_project import Project, Step  # noqa: E402

CLOCK, START, STOP = 0xF8, 0xFA, 0xFC
MIDI_INSTRUMENT = 0x80
DEFAULT_DEVICE_FRAMES = 1024
SKIP_SECONDS = 1.0
SENT_LINE = re.compile(r"(\d+) ticks sent, (\d+) of them more than 1 ms after their moment, the latest by ([0-9.]+) ms")


def make_project(folder, tempo):
    """A phrase of four notes (one per beat, each two ticks long) looped by
    the song for as long as it plays."""
    project = Project(tempo=tempo, midi="GP2X Serial")
    project.midi_note_length[MIDI_INSTRUMENT] = 2
    phrase = project.add_phrase({step: Step(48 + step, MIDI_INSTRUMENT) for step in (0, 4, 8, 12)})
    project.set_cell(0, 0, project.add_chain([phrase]))
    project.save(folder)


class PortReader(threading.Thread):
    """Reads the master side of the pseudo-terminal, stamping each chunk
    with the moment it was read."""

    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd = fd
        self.chunks = []
        self.stopping = False
        self.realtime = False

    def run(self):
        # The measurement must not wait for a processor behind the build
        # jobs of a loaded machine: real-time scheduling where granted.
        try:
            os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(1))
            self.realtime = True
        except (AttributeError, OSError):
            self.realtime = False
        while not self.stopping:
            if select.select([self.fd], [], [], 0.05)[0]:
                data = os.read(self.fd, 4096)
                self.chunks.append((time.monotonic_ns(), data))


def events(chunks):
    """(time_ns, kind) per clock and note-on between the MIDI start and
    stop, in arrival order. The clock goes on while the player is stopped,
    but the program's quit may hold the audio then."""
    out = []
    pending = b""
    playing = False
    for t, data in chunks:
        stream = pending + data
        i = 0
        while i < len(stream):
            b = stream[i]
            if b >= 0xF0:
                if b == START:
                    playing = True
                elif b == STOP and playing:
                    return out
                elif b == CLOCK and playing:
                    out.append((t, "clock"))
                i += 1
                continue
            if i + 3 > len(stream):
                break
            if b & 0xF0 == 0x90 and playing:
                out.append((t, "on"))
            i += 3
        pending = stream[i:]
    return out


def fit(xs, ys):
    n = len(xs)
    mx = sum(xs) / n
    my = sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    return my - b * mx, b


def figures(evs, tick_ms):
    clocks = [t / 1e6 for t, kind in evs if kind == "clock"]
    if len(clocks) < 50:
        return None
    skip = int(SKIP_SECONDS * 1000 / tick_ms)
    index = list(range(len(clocks)))[skip:]
    times = clocks[skip:]
    intervals = [b - a for a, b in zip(times, times[1:])]
    mean = sum(intervals) / len(intervals)
    sd = math.sqrt(sum((d - mean) ** 2 for d in intervals) / len(intervals))
    a, b = fit(index, times)
    line_max = max(abs(t - (a + b * i)) for i, t in zip(index, times))

    step_max = max(abs(d - mean) for d in intervals)

    deviations = []
    seen = -1
    for t, kind in evs:
        if kind == "clock":
            seen += 1
        elif seen >= skip:
            deviations.append(t / 1e6 - (a + b * seen))
    on_mean = sum(deviations) / len(deviations) if deviations else float("nan")
    on_max = max((abs(d) for d in deviations), default=float("nan"))
    return mean, sd, line_max, step_max, on_mean, on_max, len(times)


def play(tempo, frames, seconds, driver, port_helper):
    tmp = tempfile.mkdtemp(prefix="zintor_midibench_")
    master, slave = os.openpty()
    try:
        make_project(os.path.join(tmp, "zntr_miditiming"), tempo)
        config = {"GP2X_SERIAL": os.ttyname(slave)}
        if frames:
            config["AUDIOBUFFERSIZE"] = str(frames)
        device_frames = frames or DEFAULT_DEVICE_FRAMES
        zintor_e2e.AUDIO_BUFFER_MS = disk_delay(device_frames)
        reader = PortReader(master)
        reader.start()
        with Session(root=tmp, config=config, audio=driver, timeout=30.0) as z:
            z.wait_for_text("Load", step="selection dialog")
            z.press("DOWN")
            z.wait_for(lambda s: s.find(" miditiming") is not None and
                       s.attr(s.find(" miditiming")[0] + 1, s.find(" miditiming")[1]) == "d",
                       step="project selected")
            z.press("A")
            z.wait_for(lambda s: s.row(0).rstrip() == "Song - zntr_miditiming", step="song view")
            z.press("START")
            port = start_port_alone(port_helper, tempo, seconds)
            time.sleep(seconds)
            port_max = port_line_max(port, seconds)
            z.press("START")
            time.sleep(0.5)
            z.terminate()
            z.wait_for_text("Quit and lose faith ?", step="close asked")
            z.terminate()
            z.wait_exit("close")
            # What the program had to say about its MIDI (a port that
            # failed, a sending side that fell behind) goes with the figures;
            # its own count of how punctual the sends were joins them.
            sent = None
            for line in z.program_log().splitlines():
                if "MIDI" in line and "ERROR" in line:
                    print("  program: " + line.strip())
                found = SENT_LINE.search(line)
                if found:
                    sent = (int(found.group(1)), int(found.group(2)), float(found.group(3)))
        reader.stopping = True
        reader.join()
        return events(reader.chunks), reader.realtime, sent, port_max
    finally:
        os.close(master)
        os.close(slave)
        shutil.rmtree(tmp, ignore_errors=True)


def device_alone(helper, frames, seconds, driver):
    """The audio device's own pacing (bench_AudioDeviceTimingBench): period
    mean, sd, line max (ms) and its rate (Hz), or None."""
    env = dict(os.environ)
    env["SDL_AUDIODRIVER"] = driver
    env["SDL_DISKAUDIOFILE"] = "/dev/null"
    env["SDL_DISKAUDIODELAY"] = str(disk_delay(frames))
    try:
        out = subprocess.run([helper, str(frames), str(seconds)], env=env, capture_output=True, text=True,
                             timeout=seconds + 30)
        return [float(v) for v in out.stdout.split()]
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return None


def start_port_alone(helper, tempo, seconds):
    """bench_PortTransitBench on a pseudo-terminal of its own, at the tempo's
    tick, for the seconds of a run (started with it), or None."""
    if not helper:
        return None
    try:
        return subprocess.Popen([helper, "%.6f" % (60000.0 / tempo / 24), str(seconds)], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
    except OSError:
        return None


def port_line_max(proc, seconds):
    """The line max (ms) the helper measured, or None."""
    if proc is None:
        return None
    try:
        out, _ = proc.communicate(timeout=seconds + 30)
        values = [float(v) for v in out.split()]
        return values[3] if len(values) == 4 else None
    except (ValueError, subprocess.TimeoutExpired):
        proc.kill()
        return None


def disk_delay(device_frames):
    """The disk device sleeps this long per buffer: its length in whole
    milliseconds (SDL takes no finer figure)."""
    return max(1, round(device_frames * 1000 / 44100))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--tempos", default="125,180")
    parser.add_argument("--buffers", default="256,default,2048")
    parser.add_argument("--driver", default="dummy", choices=("disk", "dummy"))
    parser.add_argument("--device-helper", default=os.environ.get("ZINTOR_DEVICE_TIMING"),
                        help="bench_AudioDeviceTimingBench, to print the device's own pacing first")
    parser.add_argument("--repeat", type=int, default=1, help="runs per tempo and buffer size, a row each")
    parser.add_argument("--port-helper", default=os.environ.get("ZINTOR_PORT_TIMING"),
                        help="bench_PortTransitBench, to print the pseudo-terminal's own figures first")
    args = parser.parse_args()
    # The program's files (its log, the screen mirror the walk reads) on a
    # tmpfs: a disk busy with other work stalls those writes for seconds,
    # and the window holds its lock through the mirror's write while the
    # audio thread may wait for a redraw behind it.
    if "TMPDIR" not in os.environ and os.access("/dev/shm", os.W_OK):
        os.environ["TMPDIR"] = "/dev/shm"
        tempfile.tempdir = "/dev/shm"

    if args.device_helper:
        print("audio device alone, without the program's pacing (SDL_AUDIODRIVER=%s, %g s): callbacks" %
              (args.driver, args.seconds))
        print("%-8s %7s %7s %8s %9s" % ("buffer", "period", "sd", "line max", "rate Hz"))
        for name in args.buffers.split(","):
            frames = DEFAULT_DEVICE_FRAMES if name == "default" else int(name)
            result = device_alone(args.device_helper, frames, args.seconds, args.driver)
            if result is None or len(result) != 4:
                print("%-8s (did not run)" % name)
                continue
            print("%-8s %7.3f %7.3f %8.3f %9.0f" % tuple([name] + result))
        print()

    print("audio device: SDL_AUDIODRIVER=%s%s, %g s per run" %
          (args.driver, " with SDL_DISKAUDIODELAY = the buffer's length in ms" if args.driver == "disk" else "",
           args.seconds))
    print("%-5s %-8s %7s %7s %7s %8s %8s %8s %8s %6s %6s %8s %8s %5s" %
          ("BPM", "buffer", "tick", "mean", "sd", "line max", "step max", "on mean", "on max", "clocks",
           ">1ms", "latest", "port", "load"))
    for tempo in (int(t) for t in args.tempos.split(",")):
        tick_ms = 60000.0 / tempo / 24
        for name in [b for b in args.buffers.split(",") for _ in range(max(1, args.repeat))]:
            frames = 0 if name == "default" else int(name)
            load = os.getloadavg()[0]
            evs, realtime, sent, port_max = play(tempo, frames, args.seconds, args.driver, args.port_helper)
            result = figures(evs, tick_ms)
            label = name if frames else "default"
            if result is None:
                print("%-5d %-8s too few clocks received (%d events)" % (tempo, label, len(evs)))
                continue
            mean, sd, line_max, step_max, on_mean, on_max, count = result
            punctual = "%6d %8.2f" % (sent[1], sent[2]) if sent else "%6s %8s" % ("-", "-")
            port = "%8.3f" % port_max if port_max is not None else "%8s" % "-"
            print("%-5d %-8s %7.3f %7.3f %7.3f %8.3f %8.3f %8.3f %8.3f %6d %s %s %5.1f%s" %
                  (tempo, label, tick_ms, mean, sd, line_max, step_max, on_mean, on_max, count, punctual, port, load,
                   "" if realtime else " (reader not real-time)"))
            sys.stdout.flush()
    print("(ms; 'line max' and 'on' against the line fitted through all clocks; 'port': the line max of"
          " a writer at exact moments on a second pseudo-terminal during the same run; 'load': the machine's"
          " load average when the run began)")


if __name__ == "__main__":
    main()
