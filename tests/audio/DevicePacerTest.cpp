#include "audio/DevicePacer.h"

#include "midi/MidiClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const int64_t MS = 1000000;  // 441 frames at 44100 Hz are 10 ms exactly

// Time moves only when the pacer sleeps or the test says so.
class SteppedClock : public MidiClock {
public:
  int64_t Now() override { return now; }
  void SleepUntil(int64_t when) override {
    slept = when;
    if (now < when) now = when;
  }
  int64_t now = 0;
  int64_t slept = -1;
};

// Each request arrives when the device's own (short, relative) sleep ends;
// the pacer releases it at the request's place on the line drawn from the
// first one, or at once when that place has passed.
TEST(DevicePacerTest, HoldsEachRequestUntilItsPlaceOnTheLine) {
  struct Step {
    const char *what;
    int64_t arrives;
    int64_t position;
    int64_t released;
    bool sleeps;
  };
  const Step steps[] = {
      {"the first request draws the line", 1000 * MS, 0, 1000 * MS, false},
      {"an early one waits for its place", 1000 * MS, 441, 1010 * MS, true},
      {"the device's sleep fell short by a fraction", 1019 * MS + 700000, 882, 1020 * MS, true},
      {"a late one goes at once, the line stays", 1030 * MS + 400000, 1323, 1030 * MS + 400000, false},
      {"the next is back on the line", 1039 * MS, 1764, 1040 * MS, true},
      {"20 ms late still keeps the line", 1070 * MS, 2205, 1070 * MS, false},
      {"which the next one is held to", 1055 * MS, 2646, 1060 * MS, true},
      {"more than 20 ms late draws a fresh line", 1100 * MS + 1, 3087, 1100 * MS + 1, false},
      {"from which the next is paced", 1101 * MS, 3528, 1110 * MS + 1, true},
  };
  SteppedClock clock;
  DevicePacer pacer(clock, 44100);
  for (const Step &step : steps) {
    clock.now = step.arrives;
    clock.slept = -1;
    pacer.Pace(step.position);
    EXPECT_EQ(step.released, clock.now) << step.what;
    EXPECT_EQ(step.sleeps, clock.slept >= 0) << step.what;
  }
  pacer.Reset();
  clock.now = 5 * MS;
  pacer.Pace(0);
  pacer.Pace(441);
  EXPECT_EQ(15 * MS, clock.now) << "a reset draws the line afresh";
}

// Whole-millisecond sleeps of a device that should take 23.2 ms per buffer
// (1024 frames) no longer run ahead: over a minute the requests stay on the
// nominal rate, to the frame's truncated nanosecond.
TEST(DevicePacerTest, AShortSleepingDeviceKeepsTheNominalRate) {
  SteppedClock clock;
  DevicePacer pacer(clock, 44100);
  DeviceClock line(44100);
  const int64_t buffers = 60 * 44100 / 1024;
  for (int64_t i = 0; i < buffers; ++i) {
    pacer.Pace(i * 1024);
    clock.now += 23 * MS;  // the device sleeps 23 ms after each buffer
  }
  EXPECT_EQ(line.FramesToNs((buffers - 1) * 1024) + 23 * MS, clock.now);
}

}  // namespace
