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

inline fixed fp_mul_floor(fixed a, fixed b) {
  return static_cast<fixed>((static_cast<int64_t>(a) * b) >> FIXED_SHIFT);
}

inline fixed i2fp(int32_t i) { return static_cast<fixed>(static_cast<uint32_t>(i) << FIXED_SHIFT); }
inline int32_t fp2i(fixed f) { return f >> FIXED_SHIFT; }
inline fixed fl2fp(float f) { return static_cast<fixed>(f * FIXED_ONE); }
inline float fp2fl(fixed f) { return static_cast<float>(f) / FIXED_ONE; }
