#pragma once

#include "engine/I_SRPUpdater.h"

#include <cstdint>

// "LEGA" and "PFIN": an exponential glide of the speed factor. Each update
// multiplies current by a constant ratio (step, > 0x8000 rising, < 0x8000
// falling), which is a glide at constant speed in semitones. Apply multiplies
// speedFactor by current.
class LogSpeedRamp : public I_SRPUpdater {
public:
  LogSpeedRamp() : current(0), target(0), step(0) {}

  // step is the ratio per update for a rise (> 1); for a fall (current at or
  // above target) its reciprocal is used.
  void Set(float target, float step, float current);
  void Trigger(bool tableTick) override;
  void Apply(RenderParams &rp) override;
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};
