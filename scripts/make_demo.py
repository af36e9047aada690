#!/usr/bin/env python3
"""Writes the demo project folder (default demo/zntr_demo): every sample is
synthesised here, and the song below is the demo itself.

A short piece in C minor at 124 BPM over the progression Cm - Ab - Eb - Bb,
one bar per chord, on all eight channels:

    0 kick      1 snare + open hat   2 closed hats   3 bass
    4 lead      5 pad                6 arpeggio      7 texture

Song rows (each a chain of four one-bar phrases, the outro two):
    0 intro   1 groove   2 theme   3 break   4 theme an octave up   5 outro
The outro slows the tempo down, fades every voice out and only then ends
the song with a "STOP". The one-shot samples start on zero and die away to
zero, and the pad loop starts on a zero crossing, so that no note clicks.

Usage: make_demo.py [OUTPUT_FOLDER]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zintor_project import (RATE, EMPTY, Instrument, Noise, Project, Step,  # noqa: E402
                            Table, normalise, note, single_cycle)

# Instrument numbers
KICK, SNARE, HAT, OHAT, BASS, LEAD, PAD, PLUCK, TEXTURE = range(9)
FF = EMPTY


# -- samples -------------------------------------------------------------------

def edges(frames, fade_in=32, fade_out=441):
    """A one-shot that starts on zero and dies away to zero: a note that
    starts or ends on it never clicks. fade_out 0 leaves the end alone (the
    part that loops)."""
    out = list(frames)
    for i in range(min(fade_in, len(out))):
        out[i] *= math.sin(0.5 * math.pi * i / fade_in) ** 2
    for i in range(min(fade_out, len(out))):
        out[-1 - i] *= math.sin(0.5 * math.pi * i / fade_out) ** 2
    return out


def kick():
    n = int(0.45 * RATE)
    noise = Noise(11)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = 45.0 + 110.0 * math.exp(-t * 28.0)
        phase += 2 * math.pi * freq / RATE
        body = math.sin(phase) * math.exp(-t * 5.5)
        click = noise.next() * math.exp(-t * 900.0) * 0.6
        out.append(math.tanh(1.6 * body) + click)
    return normalise(edges(out), 0.9)


def snare():
    n = int(0.30 * RATE)
    noise = Noise(23)
    out, last = [], 0.0
    for i in range(n):
        t = i / RATE
        tone = 0.55 * math.sin(2 * math.pi * 185.0 * t) * math.exp(-t * 28.0)
        tone += 0.25 * math.sin(2 * math.pi * 330.0 * t) * math.exp(-t * 40.0)
        w = noise.next()
        hp = w - 0.6 * last       # tilt the noise towards the top
        last = w
        out.append(tone + 0.7 * hp * math.exp(-t * 14.0))
    return normalise(edges(out), 0.85)


def hat(seconds, decay, seed):
    n = int(seconds * RATE)
    noise = Noise(seed)
    out, prev = [], 0.0
    for i in range(n):
        t = i / RATE
        w = noise.next()
        out.append((w - prev) * math.exp(-t * decay))
        prev = w
    return normalise(edges(out, fade_out=min(441, n // 4)), 0.7)


def saw_cycle():
    # 256 frames, one cycle, band-limited: played in "oscillator" mode the
    # loop sounds at 261.6256 Hz at the root note, whatever its length.
    return normalise(single_cycle(256, [(h, 1.0 / h) for h in range(1, 25)]), 0.8)


def pulse_cycle():
    duty = 0.3
    harmonics = [(h, math.sin(math.pi * h * duty) / h) for h in range(1, 20)]
    return normalise(single_cycle(256, harmonics), 0.8)


def soft_square_cycle():
    return normalise(single_cycle(256, [(h, 1.0 / h) for h in range(1, 12, 2)]), 0.8)


def pad():
    # Two seconds that loop seamlessly: every partial makes a whole number
    # of cycles in the loop (frequencies on a 0.5 Hz grid). Root C3 (~131 Hz)
    # with its fifth and octave, three slightly detuned voices each. Every
    # partial starts at phase 0 or half a cycle, so the loop, which the pad
    # restarts each bar, begins on a zero crossing.
    n = 2 * RATE
    partials = []
    for base, level in ((131.0, 1.0), (196.0, 0.7), (262.0, 0.5)):
        for detune, pan_level in ((-0.5, 0.8), (0.0, 1.0), (0.5, 0.8)):
            for h in range(1, 7):
                partials.append((h * (base + detune), level * pan_level / (h * h ** 0.3),
                                 math.pi * ((h + int(2 * detune)) % 2)))
    steps = [(2 * math.pi * f / RATE, a, p) for f, a, p in partials]
    out = []
    for i in range(n):
        out.append(sum(a * math.sin(w * i + p) for w, a, p in steps))
    return normalise(out, 0.7)


def texture():
    # Three seconds of inharmonic bell partials over breathy noise; the
    # instrument loops a 100 ms window of it and moves that window around.
    n = 3 * RATE
    noise = Noise(97)
    partials = [(262.0, 1.0), (393.7, 0.6), (587.3, 0.45), (741.2, 0.3),
                (1046.5, 0.25), (1390.1, 0.15)]
    out, low = [], 0.0
    for i in range(n):
        t = i / RATE
        swell = 0.5 - 0.5 * math.cos(2 * math.pi * t / 3.0)
        v = sum(a * math.sin(2 * math.pi * f * t + a) for f, a in partials)
        low += 0.05 * (noise.next() - low)
        out.append(v * (0.4 + 0.6 * swell) + 3.0 * low)
    # The loop (frames 22050-26460) is left as it is.
    return normalise(edges(out, fade_in=441, fade_out=0), 0.75)


# -- the song ------------------------------------------------------------------

def build():
    p = Project(tempo=124, master=78)
    p.add_sample("kick.wav", kick())
    p.add_sample("snare.wav", snare())
    p.add_sample("hat_closed.wav", hat(0.06, 70.0, 5))
    p.add_sample("hat_open.wav", hat(0.40, 9.0, 7))
    p.add_sample("bass.wav", saw_cycle())
    p.add_sample("lead.wav", pulse_cycle())
    p.add_sample("pad.wav", pad())
    p.add_sample("pluck.wav", soft_square_cycle())
    p.add_sample("texture.wav", texture())

    # Grooves: 0 straight sixteenths, 1 swing, 2 fast, 3 one slow step.
    p.set_groove(1, [7, 5])
    p.set_groove(2, [3, 3])
    p.set_groove(3, [12])

    # Tables -------------------------------------------------------------
    # 1: bass decay, held by a "HOP " loop over an empty row.
    p.set_table(1, Table().set(0, 0, "VOLM", 0x0850).set(2, 0, "HOP ", 0x0001))
    # 8: a short bass note, faded out before its "KILL".
    p.set_table(8, Table().set(0, 0, "VOLM", 0x0100).set(2, 0, "HOP ", 0x0001))
    # 9: the last bass note, fading out over its bar.
    p.set_table(9, Table().set(0, 0, "VOLM", 0x1800).set(2, 0, "HOP ", 0x0001))
    # 2: pad filter opening slowly, resonance easing in.
    p.set_table(2, Table().set(0, 0, "FCUT", 0x28C8).set(0, 1, "FRES", 0x2030)
                .set(2, 0, "HOP ", 0x0001))
    # 3: snare, automated (one row per hit): pan left, right, centre-crushed.
    p.set_table(3, Table().set(0, 0, "PAN ", 0x0060).set(1, 0, "PAN ", 0x00A0)
                .set(2, 0, "PAN ", 0x0080).set(2, 1, "CRSH", 0x0008)
                .set(3, 0, "HOP ", 0x0000))
    # 4: hats swaying left and right, one row every 12 ticks (groove 3).
    p.set_table(4, Table().set(0, 0, "GROV", 0x0003).set(0, 1, "PAN ", 0x0C48)
                .set(2, 1, "PAN ", 0x0CB8).set(4, 0, "HOP ", 0x0000))
    # 5: pluck decay.
    p.set_table(5, Table().set(0, 0, "VOLM", 0x0418).set(2, 0, "HOP ", 0x0001))
    # 6: lead pan wobble: two round trips, then it settles in the centre.
    p.set_table(6, Table().set(0, 0, "PAN ", 0x0860).set(0, 1, "GROV", 0x0003)
                .set(2, 0, "PAN ", 0x08A0).set(3, 0, "HOP ", 0x0200)
                .set(4, 0, "PAN ", 0x047F).set(5, 0, "HOP ", 0x0004))
    # 7: texture: the loop window walks forward four times and back, while
    # the feedback comb fades in.
    p.set_table(7, Table().set(0, 0, "GROV", 0x0003).set(0, 1, "FBMX", 0x2050)
                .set(1, 0, "LPOF", 0x0800).set(2, 0, "HOP ", 0x0301)
                .set(3, 0, "LPOF", 0xE000).set(4, 0, "HOP ", 0x0001))

    # Instruments ----------------------------------------------------------
    p.set_instrument(KICK, Instrument("kick.wav", volume=0x80))
    p.set_instrument(SNARE, Instrument("snare.wav", volume=0x68, table=3,
                                       table_automation=True))
    p.set_instrument(HAT, Instrument("hat_closed.wav", volume=0x60, table=4))
    p.set_instrument(OHAT, Instrument("hat_open.wav", volume=0x48, pan=0x90))
    p.set_instrument(BASS, Instrument("bass.wav", volume=0x68, loopmode="oscillator",
                                      end=256, filter_cut=0xA0, filter_res=0x50,
                                      table=1))
    p.set_instrument(LEAD, Instrument("lead.wav", volume=0x50, loopmode="oscillator",
                                      end=256, pan=0x70, filter_cut=0xC0,
                                      feedback_tune=0xC8, feedback_mix=0x28))
    p.set_instrument(PAD, Instrument("pad.wav", volume=0, loopmode="loop", end=2 * RATE,
                                     root_note=48, filter_cut=0x50, table=2))
    p.set_instrument(PLUCK, Instrument("pluck.wav", volume=0x34, loopmode="oscillator",
                                       end=256, pan=0xA8, table=5))
    p.set_instrument(TEXTURE, Instrument("texture.wav", volume=0x58, loopmode="loop",
                                         loopstart=22050, end=26460, filter_mode="bassy",
                                         filter_cut=0xE0, feedback_tune=0x40, table=7))

    S = Step
    empty = p.add_phrase({})

    # Drums ------------------------------------------------------------------
    k = lambda: S(note("C4"), KICK)  # noqa: E731
    kick_four = p.add_phrase({0: k(), 4: k(), 8: k(), 12: k()})
    kick_var = p.add_phrase({0: k(), 4: k(), 8: k(), 11: k(), 12: k()})
    kick_build = p.add_phrase({0: k(), 4: k(), 8: k(), 12: k(), 14: k(), 15: k()})
    kick_drop = p.add_phrase({0: k()})

    sn = lambda *cmds: S(note("C4"), SNARE, *cmds)  # noqa: E731
    oh = lambda: S(note("C4"), OHAT, "VOLM", 0x0040)  # noqa: E731
    # "KILL" on the downbeat ends a roll carried over from the bar before.
    choke = lambda: S(cmd1="KILL", param1=0)  # noqa: E731
    snare_main = p.add_phrase({0: choke(), 2: oh(), 4: sn(), 6: oh(), 10: oh(), 12: sn(),
                               14: oh()})
    # "RTRG" loops the last few table ticks of the hit: a roll.
    snare_fill = p.add_phrase({2: oh(), 4: sn(), 10: oh(), 12: sn("RTRG", 0x0003),
                               14: sn("RTRG", 0x0002)})
    snare_intro = p.add_phrase({12: sn("RTRG", 0x0004), 14: sn("RTRG", 0x0002)})
    # a ghost note pushed three ticks late by "DLAY"
    snare_break = p.add_phrase({0: choke(), 4: sn(), 12: sn(),
                                14: S(note("C4"), SNARE, "DLAY", 0x0003, "VOLM", 0x0030)})

    def hats(every, swing=False, roll=False):
        steps = {}
        for s in range(0, 16, every):
            level = 0x70 if s % 4 == 0 else (0x50 if s % 2 == 0 else 0x30)
            steps[s] = S(note("C4"), HAT if s == 0 else FF, "VOLM", level)
        if swing:
            steps[0].cmd2, steps[0].param2 = "GROV", 0x0001
        if roll:
            steps[14].cmd2, steps[14].param2 = "RTRG", 0x0002
        return p.add_phrase(steps)
    hats8, hats16 = hats(2), hats(1)
    hats_swing, hats_roll = hats(1, swing=True), hats(1, roll=True)
    hats_stop = p.add_phrase({0: S(cmd1="KILL", param1=0, cmd2="GROV", param2=0x0000)})

    # Bass (written on C, moved to each chord by the chain) ------------------
    r = note("C2")
    b = lambda n, *cmds: S(n, BASS, *cmds)  # noqa: E731
    # A short note runs table 8, which fades it out at once, so that its
    # "KILL" lands where it is already quiet.
    bass_main = p.add_phrase({0: b(r), 2: b(r, "KILL", 0x0003, "TABL", 0x0008), 3: b(r + 12),
                              6: b(r), 7: b(r + 12, "LEGA", 0x0300), 8: b(r),
                              10: b(r + 7), 11: b(r + 12, "KILL", 0x0004, "TABL", 0x0008), 12: b(r),
                              14: b(r + 7, "FCUT", 0x04C0)})
    bass_break = p.add_phrase({0: b(r, "FLTR", 0x3070), 8: S(cmd1="FCUT", param1=0x30D0,
                                                          cmd2="FRES", param2=0x2018)})
    # The last note fades out well before the "STOP".
    bass_end = p.add_phrase({0: b(r, "FCUT", 0x4010, "TABL", 0x0009)})

    # Pad -------------------------------------------------------------------
    pad_swell = p.add_phrase({0: S(note("C3"), PAD, "VOLM", 0x1078)})
    pad_hold = p.add_phrase({0: S(note("C3"), FF)})
    pad_close = p.add_phrase({0: S(note("C3"), FF, "FLTR", 0x4060)})
    pad_open = p.add_phrase({0: S(note("C3"), FF, "FCUT", 0x18D0)})
    pad_fade = p.add_phrase({0: S(note("C3"), FF, "VOLM", 0x1800)})

    # Arpeggio: the chord as a fast "ARPG" run, crushed on the offbeats ------
    def arp(chord):
        steps = {}
        for s in (0, 3, 6, 8, 11, 14):
            cmd2, par2 = ("CRSH", 0x8006) if s in (3, 11) else ("----", 0)
            steps[s] = S(note("C5"), PLUCK, "ARPG", chord, cmd2, par2)
        return p.add_phrase(steps)
    arp_minor, arp_major = arp(0x37C0), arp(0x47C0)
    arp_off = p.add_phrase({0: S(cmd1="KILL", param1=0)})

    # Texture ---------------------------------------------------------------
    tex_intro = p.add_phrase({0: S(note("C4"), TEXTURE, "PLOF", 0x4000)})
    tex_bar = p.add_phrase({0: S(note("C4"), TEXTURE, "PLOF", 0x2000, "VOLM", 0x0038),
                            8: S(cmd1="PLOF", param1=0x0020)})
    tex_break = p.add_phrase({0: S(note("G3"), TEXTURE, "FBTN", 0x20A0, "FBMX", 0x1068),
                              8: S(cmd1="PLOF", param1=0x00E0)})
    tex_end = p.add_phrase({0: S(note("C4"), TEXTURE, "FBMX", 0x0880, "VOLM", 0x2800)})

    # Lead melody, one phrase per chord --------------------------------------
    m = lambda name, *cmds: S(note(name), LEAD, *cmds)  # noqa: E731
    melody = [
        {0: m("G4"), 3: m("Eb5"), 6: m("D5"), 8: m("C5", "LEGA", 0x0400), 11: m("Bb4"),
         12: m("C5")},
        {0: m("C5"), 2: m("Eb5"), 4: m("F5"), 8: m("Eb5"), 10: m("C5"),
         12: m("Ab4", "PTCH", 0x0C02)},
        {0: m("Bb4"), 3: m("G4"), 6: m("Bb4"), 8: m("Eb5", "LEGA", 0x0300), 12: m("D5"),
         14: m("Eb5")},
        {0: m("D5"), 2: m("F5"), 4: m("D5"), 8: m("Bb4"), 12: S(cmd1="PTCH", param1=0x0AF4)},
    ]
    theme = [p.add_phrase(bar) for bar in melody]

    # The same tune an octave up (by the chain), with the pan wobble table
    # started by "TABL" and the later notes replaying the lead without an
    # instrument number so that the table runs on; one note lands late.
    theme_hi = []
    for bar in melody:
        steps = {}
        for index, (s, step) in enumerate(sorted(bar.items())):
            copy = S(step.note, step.instr if index == 0 else FF,
                     step.cmd1, step.param1, step.cmd2, step.param2)
            if step.note == EMPTY:
                copy.instr = EMPTY
            if index == 0:
                copy.cmd2, copy.param2 = "TABL", 0x0006
            elif s == 6:
                copy.cmd2, copy.param2 = "DLAY", 0x0002
            steps[s] = copy
        theme_hi.append(p.add_phrase(steps))
    lead_break = p.add_phrase({0: m("C5", "FBMX", 0x1080, "PAN ", 0x1040),
                               8: m("G4", "DLAY", 0x0003, "PAN ", 0x10C0)})
    lead_end = p.add_phrase({0: m("C5", "VOLM", 0x2000, "PTCH", 0x40FE)})

    # Outro: slow down bar by bar, then stop.
    outro_a = p.add_phrase({0: S(note("C4"), KICK, "TMPO", 116), 8: S(cmd1="TMPO", param1=108)})
    outro_b = p.add_phrase({0: S(note("C4"), KICK, "TMPO", 96), 15: S(cmd1="STOP")})
    outro_hat = p.add_phrase({0: S(note("C4"), OHAT, "VOLM", 0x0060)})

    # Chains and the song grid -------------------------------------------------
    prog = [0, -4, 3, -2]                   # Cm, Ab, Eb, Bb
    minor_major = [arp_minor, arp_major, arp_major, arp_major]

    def chain(*phrases, transpose=None):
        t = transpose or [0] * len(phrases)
        return p.add_chain(list(zip(phrases, t)))

    rows = [
        # intro
        [chain(empty, empty, empty, kick_build),
         chain(empty, empty, empty, snare_intro),
         chain(empty, empty, hats8, hats16),
         chain(empty, empty, bass_main, bass_main, transpose=[0, 0, 3, -2]),
         chain(empty, empty, empty, empty),
         chain(pad_swell, pad_hold, pad_hold, pad_hold, transpose=prog),
         chain(empty, empty, arp_major, arp_major, transpose=prog),
         chain(tex_intro, empty, empty, empty)],
        # groove
        [chain(kick_four, kick_four, kick_four, kick_var),
         chain(snare_main, snare_main, snare_main, snare_fill),
         chain(hats16, hats16, hats16, hats16),
         chain(bass_main, bass_main, bass_main, bass_main, transpose=prog),
         chain(empty, empty, empty, empty),
         chain(pad_hold, pad_hold, pad_hold, pad_hold, transpose=prog),
         chain(*minor_major, transpose=prog),
         chain(tex_bar, tex_bar, tex_bar, tex_bar, transpose=prog)],
        # theme
        [chain(kick_four, kick_four, kick_four, kick_var),
         chain(snare_main, snare_main, snare_main, snare_fill),
         chain(hats16, hats16, hats16, hats_roll),
         chain(bass_main, bass_main, bass_main, bass_main, transpose=prog),
         chain(*theme),
         chain(pad_hold, pad_hold, pad_hold, pad_hold, transpose=prog),
         chain(*minor_major, transpose=prog),
         chain(tex_bar, tex_bar, tex_bar, tex_bar, transpose=prog)],
        # break
        [chain(kick_drop, empty, empty, kick_build),
         chain(snare_break, snare_break, snare_break, snare_fill),
         chain(hats8, hats8, hats8, hats16),
         chain(bass_break, bass_break, bass_break, bass_break, transpose=prog),
         chain(lead_break, lead_break, lead_break, lead_break, transpose=prog),
         chain(pad_close, pad_hold, pad_hold, pad_hold, transpose=prog),
         chain(arp_off, empty, empty, arp_major, transpose=[0, 0, 0, -2]),
         chain(tex_break, tex_break, tex_break, tex_break, transpose=prog)],
        # theme, an octave up
        [chain(kick_four, kick_four, kick_four, kick_var),
         chain(snare_main, snare_main, snare_main, snare_fill),
         chain(hats_swing, hats16, hats16, hats_roll),
         chain(bass_main, bass_main, bass_main, bass_main, transpose=prog),
         chain(*theme_hi, transpose=[12] * 4),
         chain(pad_open, pad_hold, pad_hold, pad_hold, transpose=prog),
         chain(*minor_major, transpose=prog),
         chain(tex_bar, tex_bar, tex_bar, tex_bar, transpose=prog)],
        # outro
        [chain(outro_a, outro_b),
         chain(outro_hat, empty),
         chain(hats_stop, empty),
         chain(bass_end, empty),
         chain(lead_end, empty),
         chain(pad_fade, empty),
         chain(arp_off, empty),
         chain(tex_end, empty)],
    ]
    for row, cells in enumerate(rows):
        for channel, number in enumerate(cells):
            p.set_cell(row, channel, number)
    return p


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, "..", "demo", "zntr_demo")
    build().save(folder)
    print(os.path.abspath(folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
