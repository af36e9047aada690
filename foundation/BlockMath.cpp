#include "foundation/BlockMath.h"

#include "foundation/TargetClones.h"

// Every loop below walks its buffer in blocks of BLOCK values with a fixed
// inner trip count: at the build's optimisation level the compiler only
// vectorises loops whose vector form needs no scalar rest, and a constant
// count that is a multiple of any vector width gives it that. The few
// values after the last whole block take the scalar form.

namespace {
const int BLOCK = 16;

inline fixed WrapAdd(fixed a, fixed b) {
  return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t Saturate16(int32_t s) {
  s = s < -32768 ? -32768 : s;
  return s > 32767 ? 32767 : s;
}
}  // namespace

// The parameters carry __restrict (a top-level qualifier, so the
// declaration need not): the compiler then knows the stores into one buffer
// never change the other.
ZINTOR_CLONES void BlockMath::Add(fixed *__restrict dst, const fixed *__restrict src, int count) {
  int i = 0;
  for (; i + BLOCK <= count; i += BLOCK)
    for (int j = 0; j < BLOCK; ++j) dst[i + j] = WrapAdd(dst[i + j], src[i + j]);
  for (; i < count; ++i) dst[i] = WrapAdd(dst[i], src[i]);
}

ZINTOR_CLONES void BlockMath::Scale(fixed *__restrict b, int count, fixed gain) {
  int i = 0;
  if (gain >= 0 && gain <= FIXED_ONE) {
    for (; i + BLOCK <= count; i += BLOCK)
      for (int j = 0; j < BLOCK; ++j) b[i + j] = fp_mul_split(b[i + j], gain);
    for (; i < count; ++i) b[i] = fp_mul_split(b[i], gain);
    return;
  }
  // Gains outside 0..unity (nothing in the program sets one) keep the
  // plain 64-bit form.
  for (; i < count; ++i) b[i] = fp_mul(b[i], gain);
}

ZINTOR_CLONES bool BlockMath::ToPcm16(const fixed *__restrict s, int16_t *__restrict d, int count) {
  uint32_t differ = 0;
  int i = 0;
  for (; i + BLOCK <= count; i += BLOCK) {
    for (int j = 0; j < BLOCK; ++j) {
      const fixed v = s[i + j];
      differ |= static_cast<uint32_t>(v > 0x3FFF8000) | static_cast<uint32_t>(v < -0x40000000);
      d[i + j] = static_cast<int16_t>(Saturate16(v >> 15));
    }
  }
  for (; i < count; ++i) {
    const fixed v = s[i];
    differ |= static_cast<uint32_t>(v > 0x3FFF8000) | static_cast<uint32_t>(v < -0x40000000);
    d[i] = static_cast<int16_t>(Saturate16(v >> 15));
  }
  return differ != 0;
}

void BlockMath::ToPcm16LE(const fixed *src, int16_t *dst, int count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The host order is the file's.
  ToPcm16(src, dst, count);
#else
  unsigned char *bytes = reinterpret_cast<unsigned char *>(dst);
  for (int i = 0; i < count; ++i) {
    const uint16_t v = static_cast<uint16_t>(Saturate16(src[i] >> 15));
    bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
#endif
}

ZINTOR_CLONES void BlockMath::Range(const fixed *__restrict s, int count, fixed &lo, fixed &hi) {
  fixed l = lo, h = hi;
  int i = 0;
  for (; i + BLOCK <= count; i += BLOCK) {
    for (int j = 0; j < BLOCK; ++j) {
      const fixed v = s[i + j];
      l = v < l ? v : l;
      h = v > h ? v : h;
    }
  }
  for (; i < count; ++i) {
    const fixed v = s[i];
    l = v < l ? v : l;
    h = v > h ? v : h;
  }
  lo = l;
  hi = h;
}
