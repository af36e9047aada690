#pragma once

// The sample engine's frame loop in its straightforward form: every frame
// maps and clamps its read, interpolates, adds the feedback, shapes, scales,
// filters and pans with the plain 64-bit products, whatever the values, and
// tests the ring's wrap. The golden checksums were taken from this form; the
// kernel's variants (blocks, 32-bit products, gathers, the shortcuts for
// unity drive and unmixed filters) must give the same values to the bit.

#include "engine/ChannelFilter.h"
#include "engine/RenderKernel.h"
#include "foundation/Fixed.h"
#include "foundation/SafeArith.h"

namespace reference {

// The ring keeps values within -8192..8191 in 16-bit units, so that the
// feedback amount (up to 4.0) cannot push a sum out of 32 bits.
inline fixed RingValue(fixed x) {
  const fixed lowest = -8192 * 32768;
  const fixed highest = 8191 * 32768;
  return x < lowest ? lowest : x > highest ? highest : x;
}

inline fixed Filtered(ChannelFilter &filter, int kind, fixed x, int c) {
  switch (kind) {
    case RenderKernel::FILTER_PLAIN:
    case RenderKernel::FILTER_PLAIN_UNMIXED:
      return filter.Process<false>(x, c);
    case RenderKernel::FILTER_SCREAM:
    case RenderKernel::FILTER_SCREAM_UNMIXED:
      return filter.Process<true>(x, c);
    default:
      return x;
  }
}

inline void Loop(RenderKernel &k, int n) {
  const int ring = RenderKernel::RING_FRAMES;
  for (int i = 0; i < n; ++i) {
    const int64_t frame = k.pos >> 15;
    const int32_t frac = static_cast<int32_t>(k.pos & 0x7FFF);
    const int64_t r0 = k.ReadFrame(frame);
    const int64_t r1 = r0 < k.lastFrame ? r0 + 1 : r0;
    fixed v[2];
    for (int c = 0; c < k.channels; ++c) {
      const int64_t s0 = k.data[r0 * k.channels + c];
      const int64_t s1 = k.data[r1 * k.channels + c];
      fixed x = k.linear ? static_cast<fixed>(s0 * (32768 - frac) + s1 * frac)
                         : static_cast<fixed>((frac > 0x4000 ? s1 : s0) * 32768);
      if (k.feedback) {
        const fixed q = fp_mul(RingValue(k.ring[k.readPos][c]), k.amount);
        x = k.subtract ? WrapSub(x, q) : WrapAdd(x, q);
      }
      x = fp_mul(x, k.drive) & k.crushMask;
      x = fp_mul(x, k.gain);
      if (k.filter) x = Filtered(*k.filter, k.filterKind, x, c);
      v[c] = x;
    }
    const fixed left = fp_mul(v[k.channels - 1], k.panA);
    const fixed right = fp_mul(v[0], k.panB);
    // The output takes what a bus would make of the values: its volume,
    // then its sum.
    const fixed mixedLeft = fp_mul(left, k.mixGain);
    const fixed mixedRight = fp_mul(right, k.mixGain);
    k.out[0] = k.mixAdd ? WrapAdd(k.out[0], mixedLeft) : mixedLeft;
    k.out[1] = k.mixAdd ? WrapAdd(k.out[1], mixedRight) : mixedRight;
    k.out += 2;
    k.ring[k.writePos][0] = left;
    k.ring[k.writePos][1] = right;
    k.writePos = (k.writePos + 1) % ring;
    k.readPos = (k.readPos + 1) % ring;
    k.pos += k.inc;
  }
}

}  // namespace reference
