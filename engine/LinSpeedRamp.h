#pragma once

#include "engine/ParamRamps.h"

// The pitch ramp multiplies instead of adding: speedFactor = the rounded
// product of speedFactor and current, held at the int32 range so that a pile
// of extreme glides cannot wrap round to a negative speed.
struct ScaleSpeedFactor {
  static void Apply(RenderParams &rp, int32_t value) { rp.speedFactor = SatMul(rp.speedFactor, value); }
};

// "PTCH": a linear ramp of the speed factor.
using LinSpeedRamp = LinearRamp<ScaleSpeedFactor>;
