#include "midi/MidiClock.h"

#include <time.h>
#include <cerrno>

namespace {
const int64_t NS_PER_SECOND = 1000000000;
}  // namespace

int64_t MonotonicMidiClock::NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * NS_PER_SECOND + t.tv_nsec;
}

MonotonicMidiClock &MonotonicMidiClock::Instance() {
  static MonotonicMidiClock clock;
  return clock;
}

void MonotonicMidiClock::SleepUntil(int64_t when) {
  if (when <= 0) return;
  timespec t;
  t.tv_sec = static_cast<time_t>(when / NS_PER_SECOND);
  t.tv_nsec = static_cast<long>(when % NS_PER_SECOND);
  // A signal cuts the sleep short; the same absolute moment is asked again.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}
