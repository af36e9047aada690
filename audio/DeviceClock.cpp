/*
 * Maps stream positions to clock times through a single origin, which device reports keep
 * correcting.
 */
#include "audio/DeviceClock.h"

namespace {
const int64_t NS_PER_SECOND = 1000000000;
}  // namespace

// At 44100, 66150 frames give 1000000000 + 500000000 ns.
int64_t DeviceClock::FramesToNs(int64_t frames) const {
  // Whole seconds apart, so that the product never overflows.
  return frames / rate_ * NS_PER_SECOND + frames % rate_ * NS_PER_SECOND / rate_;
}

void DeviceClock::OnRequest(int64_t now, int64_t position) {
  const int64_t origin = now - FramesToNs(position);
  const int64_t later = origin - origin_;
  if (!anchored_ || later < 0 || later > RESYNC_NS) {
    origin_ = origin;
    anchored_ = true;
    return;
  }
  // An origin 1600 ns later moves the estimate by 100.
  origin_ += later >> FOLLOW_SHIFT;
}
