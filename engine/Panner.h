#pragma once

#include "engine/ParamRamps.h"

// "PAN ": a linear ramp of the pan offset; panDelta += current (pan units
// << 15).
class Panner : public I_SRPUpdater {
public:
  Panner() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.panDelta = WrapAdd(rp.panDelta, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};
