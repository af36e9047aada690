#pragma once

#include "audio/DeviceClock.h"

#include <cstdint>

class MidiClock;

// Keeps the time for a device that keeps none of its own. SDL's dummy
// device (a machine without a sound card, such as one that only drives MIDI
// gear) sleeps a whole number of milliseconds after each buffer, relative to
// whenever it woke: 5 ms for 5.8 at 256 frames, so the song ran 14% fast,
// and every late wake-up shifted the rest of the stream, so the tempo
// wandered by milliseconds. Called at the top of each of the device's
// requests, Pace holds the request until the moment its first frame is due
// on an absolute line from the first request at the nominal rate. The
// device's own sleep is shorter than a buffer, so the hold takes up that
// slack and lateness never adds up; a request more than a resync distance
// late (a stalled machine) starts a fresh line instead of rushing to catch
// up. One thread (the device's) at a time.
class DevicePacer {
public:
  static const int64_t RESYNC_NS = DeviceClock::RESYNC_NS;

  // `clock` (not owned) reads and sleeps; `rate` in frames per second.
  DevicePacer(MidiClock &clock, int rate);

  // Anchors afresh at the next request.
  void Reset() { line_.Reset(); }
  // The device asks for the stream from frame `position` on: returns once
  // that frame is due.
  void Pace(int64_t position);

private:
  MidiClock &clock_;
  DeviceClock line_;
};
