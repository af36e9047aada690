#pragma once

#include "engine/I_SRPUpdater.h"
#include "foundation/SafeArith.h"

#include <cstdint>

// A linear ramp of one render parameter: current moves towards target by
// step at each parameter update (table ticks do nothing), and Apply hands
// current to the RenderParams field the ramp drives. The values are fixed
// point in the parameter's own units (volume and pan units, 0..1 for the
// filter and feedback values, a factor for the pitch).
//
// Every linear ramp class is this template with its own Effect, so each is
// a class of its own, directly derived from I_SRPUpdater.
template <class Effect>
class LinearRamp : public I_SRPUpdater {
public:
  LinearRamp() : current(0), target(0), step(0) {}

  // Each value times 32768, truncated towards zero; a step of 0 stays 0.
  void Set(float t, float s, float c) {
    target = TruncToInt(t * 32768.0f);
    current = TruncToInt(c * 32768.0f);
    step = (s != 0.0f) ? TruncToInt(s * 32768.0f) : 0;
  }

  // Moves by step towards the target without passing it; a step of 0 jumps
  // there at once.
  void Trigger(bool tableTick) override {
    if (!enabled || tableTick) return;
    if (step == 0) {
      current = target;
    } else if (current < target) {
      const int64_t next = static_cast<int64_t>(current) + step;
      current = next < target ? static_cast<int32_t>(next) : target;
    } else if (current > target) {
      const int64_t next = static_cast<int64_t>(current) - step;
      current = next > target ? static_cast<int32_t>(next) : target;
    }
  }

  void Apply(RenderParams &rp) override {
    if (enabled) Effect::Apply(rp, current);
  }

  float GetValue() const { return current / 32768.0f; }

  int32_t current;
  int32_t target;
  int32_t step;
};

// The additive ramps: the field += current (an offset from the note's base
// value; the sum wraps like the engine's other sums).
template <fixed RenderParams::*Field>
struct AddToParam {
  static void Apply(RenderParams &rp, int32_t value) { rp.*Field = WrapAdd(rp.*Field, value); }
};

// "VOLM": volumeDelta += current (volume units << 15).
using VolumeRamp = LinearRamp<AddToParam<&RenderParams::volumeDelta>>;
// "FCUT": cutDelta += current.
using FCRamp = LinearRamp<AddToParam<&RenderParams::cutDelta>>;
// "FRES": resDelta += current.
using FRRamp = LinearRamp<AddToParam<&RenderParams::resDelta>>;
// "FBMX": fbMixDelta += current.
using FBMixRamp = LinearRamp<AddToParam<&RenderParams::fbMixDelta>>;
// "FBTN": fbTuneDelta += current.
using FBTunRamp = LinearRamp<AddToParam<&RenderParams::fbTuneDelta>>;
