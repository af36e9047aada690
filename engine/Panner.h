#pragma once

#include "engine/ParamRamps.h"

// "PAN ": a linear ramp of the pan offset; panDelta += current (pan units
// << 15).
using Panner = LinearRamp<AddToParam<&RenderParams::panDelta>>;
