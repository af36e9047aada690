#pragma once

#include "engine/ParamRamps.h"

// "PTCH": a linear ramp of the speed factor; Apply multiplies speedFactor by
// current (rounded product).
class LinSpeedRamp : public I_SRPUpdater {
public:
  LinSpeedRamp() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.speedFactor = SatMul(rp.speedFactor, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};
