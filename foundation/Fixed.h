#pragma once

#include <cstdint>

// Audio inside the graph is signed 32-bit fixed point with 15 fractional
// bits: 0x8000 is unity gain. A 16-bit sample value s is carried as s << 15.
typedef int32_t fixed;

static const fixed FIXED_ONE = 0x8000;
static const int FIXED_SHIFT = 15;

// The two products the engine uses everywhere, both on a 64-bit
// intermediate so that nothing overflows before the shift.
//   rounded: (a*b + 16384) >> 15
//   floored: (a*b) >> 15 (arithmetic shift, rounds towards minus infinity)
inline fixed fp_mul(fixed a, fixed b) {
  return static_cast<fixed>((static_cast<int64_t>(a) * b + 16384) >> FIXED_SHIFT);
}

inline fixed fp_mul_floor(fixed a, fixed b) { return static_cast<fixed>((static_cast<int64_t>(a) * b) >> FIXED_SHIFT); }

// fp_mul(v, g) for a gain g in 0..0x8000, on 32-bit products only, so that
// the block passes vectorise wider. With v = h * 2^15 + l (h = v >> 15,
// l = v & 0x7FFF),
//   (v * g + 2^14) >> 15 = h * g + ((l * g + 2^14) >> 15)
// exactly, since h * g * 2^15 is a whole multiple of 2^15. For
// |h| <= 2^16 and g <= 2^15, h * g lies in [-2^31, 2^31 - 2^15] and
// l * g + 2^14 below 2^30, so neither product nor the sum leaves 32 bits.
inline fixed fp_mul_split(fixed v, fixed g) {
  const uint32_t h = static_cast<uint32_t>(v >> 15) * static_cast<uint32_t>(g);
  const uint32_t l = ((static_cast<uint32_t>(v) & 0x7FFFu) * static_cast<uint32_t>(g) + 16384u) >> 15;
  return static_cast<fixed>(h + l);
}

inline fixed i2fp(int32_t i) { return static_cast<fixed>(static_cast<uint32_t>(i) << FIXED_SHIFT); }
inline int32_t fp2i(fixed f) { return f >> FIXED_SHIFT; }
inline fixed fl2fp(float f) { return static_cast<fixed>(f * FIXED_ONE); }
inline float fp2fl(fixed f) { return static_cast<float>(f) / FIXED_ONE; }
