#pragma once

#include <cstdint>

// When the device plays each frame of the stream a driver hands it, on the
// monotonic clock (nanoseconds). The driver reports, each time its device
// side takes more of the stream, the moment and the position of the next
// frame the device will play (OnRequest); DueTime(p) is then the moment
// frame p plays, at the nominal rate from the estimate on.
//
// The estimate is the moment frame 0 would have played. A report earlier
// than it is taken at once (the reporting thread may wake late, never
// early); a later one moves it a sixteenth of the way, so that the jitter
// of the wake-ups stays out of the moments while a device that runs slower
// than the nominal rate is followed. A report more than a resync distance
// away (an underrun, a stalled device) restarts the estimate. Integer
// arithmetic; one thread (the device side) at a time.
class DeviceClock {
public:
  static const int64_t RESYNC_NS = 20000000;  // 20 ms
  static const int FOLLOW_SHIFT = 4;          // a sixteenth

  explicit DeviceClock(int rate) : rate_(rate), anchored_(false), origin_(0) {}

  void Reset() { anchored_ = false; }
  bool IsAnchored() const { return anchored_; }
  void OnRequest(int64_t now, int64_t position);
  // Meaningful after the first OnRequest.
  int64_t DueTime(int64_t position) const { return origin_ + FramesToNs(position); }

  int64_t FramesToNs(int64_t frames) const;

private:
  int rate_;
  bool anchored_;
  int64_t origin_;
};
