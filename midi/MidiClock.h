#pragma once

#include <cstdint>

// Time as the MIDI output sees it: nanoseconds on the monotonic clock, the
// clock the audio drivers stamp each tick with. The thread that sends the
// MIDI queues reads and sleeps through this interface, so that a test can
// run it on a clock of its own.
class MidiClock {
public:
  virtual ~MidiClock() {}
  virtual int64_t Now() = 0;
  // Returns at `when` (an absolute time on this clock) or as soon after it
  // as the thread runs again; at once when `when` has passed.
  virtual void SleepUntil(int64_t when) = 0;
};

// CLOCK_MONOTONIC, with absolute sleeps: a sleep that starts late still
// ends at its moment, so the lateness of one wake-up never adds to the
// next.
class MonotonicMidiClock : public MidiClock {
public:
  // Reading the clock is a system call without a lock (the vDSO), fit for
  // the audio device's thread.
  static int64_t NowNs();
  static MonotonicMidiClock &Instance();

  virtual int64_t Now() { return NowNs(); }
  virtual void SleepUntil(int64_t when);
};
