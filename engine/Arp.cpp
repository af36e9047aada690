/*
 * Cycles the render speed through up to four semitone offsets above the root: Set unpacks them,
 * Trigger advances on table ticks, Apply multiplies the current ratio in.
 */
#include "engine/Arp.h"

#include "foundation/SafeArith.h"

#include <cmath>

Arp::Arp() : position(0), last(0), factor(FIXED_ONE) {
  for (int i = 0; i < 5; ++i) offsets[i] = 0;
}

void Arp::Set(unsigned short parameter) {
  offsets[0] = 0;
  offsets[1] = (parameter >> 12) & 0xF;
  offsets[2] = (parameter >> 8) & 0xF;
  offsets[3] = (parameter >> 4) & 0xF;
  offsets[4] = parameter & 0xF;
  last = 0;
  // Trailing zero digits shorten the cycle while inner ones stay as root steps: 0x3700 gives last
  // = 2, repeating 0, 3, 7.
  for (int i = 4; i > 0; --i) {
    if (offsets[i] != 0) {
      last = static_cast<unsigned char>(i);
      break;
    }
  }
  position = 0;
  factor = FIXED_ONE;
}

void Arp::Trigger(bool tableTick) {
  if (!tableTick || !enabled || last == 0) return;
  position++;
  if (position > last) position = 0;
  // An offset of 12 gives ratio 2, so factor 65536.
  float ratio = static_cast<float>(std::pow(2.0, offsets[position] / 12.0));
  factor = TruncToInt(ratio * 32768.0f);
}

void Arp::Apply(RenderParams &rp) {
  if (enabled) rp.speedFactor = SatMul(rp.speedFactor, factor);
}
