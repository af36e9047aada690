#pragma once

#include "engine/I_SRPUpdater.h"
#include "engine/SafeArith.h"

#include <cstdint>

// The arithmetic every linear ramp shares. The values are fixed point in the
// parameter's own units (volume and pan units, or 0..1 for the filter and
// feedback values).
namespace linear_ramp {

// Set(target, step, current): each value times 32768, truncated towards zero.
inline void Set(int32_t &current, int32_t &target, int32_t &step, float t, float s, float c) {
  target = TruncToInt(t * 32768.0f);
  current = TruncToInt(c * 32768.0f);
  step = (s != 0.0f) ? TruncToInt(s * 32768.0f) : 0;
}

// One update: move by step towards the target without passing it; a step of
// 0 jumps there at once. Table-tick triggers do nothing.
inline void Trigger(bool enabled, bool tableTick, int32_t &current, int32_t target, int32_t step) {
  if (!enabled || tableTick) return;
  if (step == 0) {
    current = target;
  } else if (current < target) {
    int64_t next = static_cast<int64_t>(current) + step;
    current = next < target ? static_cast<int32_t>(next) : target;
  } else if (current > target) {
    int64_t next = static_cast<int64_t>(current) - step;
    current = next > target ? static_cast<int32_t>(next) : target;
  }
}

}  // namespace linear_ramp

// "VOLM": volumeDelta += current (volume units << 15).
class VolumeRamp : public I_SRPUpdater {
public:
  VolumeRamp() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.volumeDelta = WrapAdd(rp.volumeDelta, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};

// "FCUT": cutDelta += current.
class FCRamp : public I_SRPUpdater {
public:
  FCRamp() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.cutDelta = WrapAdd(rp.cutDelta, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};

// "FRES": resDelta += current.
class FRRamp : public I_SRPUpdater {
public:
  FRRamp() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.resDelta = WrapAdd(rp.resDelta, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};

// "FBMX": fbMixDelta += current.
class FBMixRamp : public I_SRPUpdater {
public:
  FBMixRamp() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.fbMixDelta = WrapAdd(rp.fbMixDelta, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};

// "FBTN": fbTuneDelta += current.
class FBTunRamp : public I_SRPUpdater {
public:
  FBTunRamp() : current(0), target(0), step(0) {}
  void Set(float t, float s, float c) { linear_ramp::Set(current, target, step, t, s, c); }
  void Trigger(bool tableTick) override { linear_ramp::Trigger(enabled, tableTick, current, target, step); }
  void Apply(RenderParams &rp) override {
    if (enabled) rp.fbTuneDelta = WrapAdd(rp.fbTuneDelta, current);
  }
  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};
