#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Conversions and sums that the engine needs to stay defined whatever a file
// or a command feeds it.

// Float to int truncating towards zero, saturating at the int32 range, NaN
// giving 0. On the values the engine normally meets this is exactly int(x);
// only out-of-range results (a glide from note 255 down to note 0, a sample
// rate of 2^31 from a file) are pinned to the edge instead of being
// undefined.
inline int32_t TruncToInt(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

// 32-bit sums that wrap the way the hardware's adder does instead of being
// undefined: the filter of a badly resonating channel may overflow, and the
// sound it makes then must still be the same on every run.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// A 64-bit value pinned to the int32 range.
inline int32_t SatInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The rounded product clamped to the int32 range (used where several speed
// factors multiply up and an absurd pitch must not wrap round to a negative
// one).
inline int32_t SatMul(int32_t a, int32_t b) { return SatInt32((static_cast<int64_t>(a) * b + 16384) >> 15); }

// The sum clamped to the int32 range: positions and loop points that a file
// or a bank put near the ends of the range stop there instead of wrapping
// round to the other end.
inline int32_t SatAdd(int32_t a, int32_t b) { return SatInt32(static_cast<int64_t>(a) + b); }
