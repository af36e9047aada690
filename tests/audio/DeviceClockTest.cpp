/*
 * Checks how a clock turns reports of time and frame position into the moment a given frame is
 * due, and that converting frames to nanoseconds stays exact for very large counts.
 */
#include "audio/DeviceClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const int64_t MS = 1000000;  // 441 frames at 44100 Hz are 10 ms exactly

// One report after another on the same clock, each followed by the moment
// the clock then gives a frame.
TEST(DeviceClockTest, FollowsTheReportsOfTheDeviceSide) {
  struct Step {
    const char *what;
    int64_t now;
    int64_t position;
    int64_t asked;
    int64_t due;
  };
  // Each row builds on the ones before, so their order matters. The third report is 1.6 ms late
  // and moves the line by 0.1 ms; the fourth is then 1.5 ms late and adds 0.09375 ms.
  const Step steps[] = {
      {"the first report anchors", 1000 * MS, 0, 441, 1010 * MS},
      {"a report on time keeps it", 1010 * MS, 441, 882, 1020 * MS},
      {"a late wake-up moves it a sixteenth", 1021 * MS + 600000, 882, 882, 1020 * MS + 100000},
      {"the same lateness again: another sixteenth of what is left", 1031 * MS + 600000, 1323, 1323,
       1030 * MS + 100000 + 93750},
      {"an early report is taken at once", 1035 * MS, 1764, 1764, 1035 * MS},
      {"a report 20 ms off or more restarts", 1080 * MS, 2205, 2646, 1090 * MS},
  };
  DeviceClock clock(44100);
  for (const Step &step : steps) {
    clock.OnRequest(step.now, step.position);
    EXPECT_EQ(step.due, clock.DueTime(step.asked)) << step.what;
  }
  clock.Reset();
  clock.OnRequest(5 * MS, 441);
  EXPECT_EQ(5 * MS, clock.DueTime(441)) << "a reset anchors again";
}

TEST(DeviceClockTest, FramesConvertExactlyOverAYear) {
  DeviceClock clock(44100);
  const int64_t year = 365LL * 24 * 3600;
  // This many frames times 1000000000 is beyond 64 bits, so a conversion that multiplies first in
  // an int64_t would overflow.
  EXPECT_EQ(year * 1000000000LL + 10 * MS, clock.FramesToNs(year * 44100 + 441));
  EXPECT_EQ(22675, clock.FramesToNs(1));  // 22675.7 ns, truncated
}

}  // namespace
