/*
 * Glides a pitch factor by repeated multiplication: Set derives the ratio, Trigger moves current
 * and holds it at target, Apply scales speedFactor.
 */
#include "engine/LogSpeedRamp.h"

#include "foundation/SafeArith.h"

void LogSpeedRamp::Set(float t, float s, float c) {
  target = TruncToInt(t * 32768.0f);
  current = TruncToInt(c * 32768.0f);
  // A fall from 2.0 to 1.0 with s 2.0 gets step 16384, which halves current.
  if (current >= target && s != 0.0f) s = 1.0f / s;
  step = (s != 0.0f) ? TruncToInt(s * 32768.0f) : 0;
}

void LogSpeedRamp::Trigger(bool tableTick) {
  if (!enabled || tableTick) return;
  if (step == 0) {
    current = target;
  } else if (step > FIXED_ONE) {
    current = SatMul(current, step);
    if (current > target) {
      current = target;
      step = 0;
    }
  } else if (target < current) {
    int32_t next = SatMul(current, step);
    current = next > target ? next : target;
  }
}

void LogSpeedRamp::Apply(RenderParams &rp) {
  if (enabled) rp.speedFactor = SatMul(rp.speedFactor, current);
}
