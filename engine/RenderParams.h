#pragma once

#include "foundation/Fixed.h"

// What the render parameter updaters write into. The engine fills a fresh
// one before every pass of Apply calls and derives the parameters it plays
// with from it: the additive deltas are offsets from the note's base values,
// speedFactor multiplies the note's base speed.
struct RenderParams {
  fixed volumeDelta;  // volume units << 15
  fixed speedFactor;  // fixed, 0x8000 = unchanged pitch
  fixed cutDelta;
  fixed resDelta;
  fixed panDelta;  // pan units << 15
  fixed fbMixDelta;
  fixed fbTuneDelta;

  RenderParams()
      : volumeDelta(0), speedFactor(FIXED_ONE), cutDelta(0), resDelta(0), panDelta(0), fbMixDelta(0), fbTuneDelta(0) {}
};
