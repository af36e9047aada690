#pragma once

#include "engine/RenderParams.h"

// A sample render parameter updater: one movement of a render parameter
// (a volume slide, a pitch glide, an arpeggio...). Every song channel's
// render state owns one of each kind. A command sets one up and the engine
// enables it; the engine then calls Trigger on every enabled updater at
// fixed points of the rendering (once per table tick with true, at frame 0
// and every 101 frames with false) and lets each Apply its value to a fresh
// RenderParams. An updater never disables itself: a finished ramp keeps
// applying its end value.
//
// Audio thread only.
class I_SRPUpdater {
public:
  I_SRPUpdater() : enabled(false) {}
  virtual ~I_SRPUpdater() {}

  // Advance by one update.
  virtual void Trigger(bool tableTick) = 0;
  // Add or multiply this updater's value into rp; nothing when disabled.
  virtual void Apply(RenderParams &rp) = 0;

  bool IsEnabled() const { return enabled != 0; }
  void Enable() { enabled = 1; }
  void Disable() { enabled = 0; }

  unsigned char enabled;
};
