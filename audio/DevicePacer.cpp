/*
 * Holds the caller back until the frame at position is due.
 */
#include "audio/DevicePacer.h"

#include "midi/MidiClock.h"

DevicePacer::DevicePacer(MidiClock &clock, int rate) : clock_(clock), line_(rate) {}

void DevicePacer::Pace(int64_t position) {
  const int64_t now = clock_.Now();
  if (line_.IsAnchored()) {
    const int64_t due = line_.DueTime(position);
    if (now < due) {
      clock_.SleepUntil(due);
      return;
    }
    // A small delay keeps the line, so later calls can catch up with it.
    if (now - due <= RESYNC_NS) return;
  }
  line_.Reset();
  line_.OnRequest(now, position);
}
