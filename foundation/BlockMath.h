#pragma once

#include "foundation/Fixed.h"

#include <cstdint>

// The passes the mixer graph runs over whole buffers, written so that the
// compiler turns them into vector code. Each gives exactly, value for value,
// what the one-value form in its comment gives: the arithmetic of the graph
// is fixed, only the way of computing it is chosen here.
//
// On x86-64 each pass is compiled twice, for the baseline and for AVX2, and
// the loader picks the one the processor runs; results are the same.
// Audio thread; no allocation, no locks.
struct BlockMath {
  // dst[i] = dst[i] + src[i], wrapping around on 32 bits. The buffers do
  // not overlap.
  static void Add(fixed *dst, const fixed *src, int count);

  // buffer[i] = fp_mul(buffer[i], gain): the rounded product on 64 bits.
  static void Scale(fixed *buffer, int count, fixed gain);

  // The output's 16-bit conversion of `count` values (see FixedToPcm16):
  // v >> 15 saturated to -32768..32767 gives the same samples as comparing
  // v with 0x3FFF8000 and -0x40000000. The flag is not the same, though:
  // 0x3FFF8001..0x3FFFFFFF shift to 32767 without saturating yet count as
  // clipped, so it is taken from the comparisons. Returns true when any
  // value counts as clipped.
  static bool ToPcm16(const fixed *src, int16_t *dst, int count);

  // The same conversion, each value stored with its bytes in little-endian
  // order whatever the host (the WAV format's order). The file keeps no
  // clip flag.
  static void ToPcm16LE(const fixed *src, int16_t *dst, int count);

  // Smallest and largest value of the buffer, starting from lo and hi.
  static void Range(const fixed *src, int count, fixed &lo, fixed &hi);
};
