/*
 * Expands a stream of literals and back-references into plain bytes, and produces such a stream.
 * Decode moves a read position i and a write position o forward, with ReadNumber advancing i past
 * each number; Encode searches greedily and writes numbers through WriteNumber, the mirror of
 * ReadNumber.
 */
#include "foundation/Lz77Decoder.h"

namespace {

// Reads one variable-length number at in[*pos]; advances *pos.
Lz77Decoder::Status ReadNumber(const uint8_t *in, size_t inSize, size_t *pos, uint32_t *value) {
  uint64_t v = 0;
  for (;;) {
    if (*pos >= inSize) return Lz77Decoder::TRUNCATED;
    uint8_t b = in[(*pos)++];
    v = (v << 7) | (b & 0x7F);
    // Checked after every group: v was below 2^32 before the shift, so it needs at most 39 bits
    // here and cannot wrap.
    if (v > 0xFFFFFFFFull) return Lz77Decoder::NUMBER_TOO_LARGE;
    if (!(b & 0x80)) break;
  }
  *value = static_cast<uint32_t>(v);
  return Lz77Decoder::OK;
}

size_t WriteNumber(uint32_t v, uint8_t *out) {
  // Five 7-bit groups cover 32 bits. They are gathered lowest first and written in reverse: 300
  // gives 44 and 2, written as 0x82 0x2C.
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  size_t k = 0;
  while (n > 0) {
    n--;
    out[k++] = static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0));
  }
  return k;
}

}  // namespace

Lz77Decoder::Status Lz77Decoder::Decode(const uint8_t *in, size_t inSize, uint8_t *out, size_t outSize,
                                        size_t *written) {
  size_t o = 0;
  if (written) *written = 0;
  if (!in || inSize == 0) return OK;
  const uint8_t marker = in[0];
  size_t i = 1;
  while (i < inSize) {
    uint8_t b = in[i++];
    if (b != marker) {
      if (o >= outSize) return OVERRUN;
      out[o++] = b;
      continue;
    }
    if (i >= inSize) return TRUNCATED;
    // Encode's lengths start at 4 and have no leading zero group, so a 0 here cannot be the start
    // of one.
    if (in[i] == 0) {
      i++;
      if (o >= outSize) return OVERRUN;
      out[o++] = marker;
      continue;
    }
    uint32_t length = 0, offset = 0;
    Status s = ReadNumber(in, inSize, &i, &length);
    if (s != OK) return s;
    s = ReadNumber(in, inSize, &i, &offset);
    if (s != OK) return s;
    if (offset == 0 || offset > o) return BAD_REFERENCE;
    // o never exceeds outSize, so the subtraction cannot wrap, whereas o + length might.
    if (length > outSize - o) return OVERRUN;
    // Byte by byte on purpose: an offset shorter than the length repeats
    // the bytes just written.
    const size_t from = o - offset;
    for (uint32_t k = 0; k < length; k++) out[o + k] = out[from + k];
    o += length;
  }
  if (written) *written = o;
  return OK;
}

size_t Lz77Decoder::Encode(const uint8_t *in, size_t inSize, uint8_t marker, uint8_t *out) {
  size_t o = 0;
  out[o++] = marker;
  size_t i = 0;
  while (i < inSize) {
    // Longest earlier match (overlap allowed), searched within a window.
    size_t bestLength = 0, bestOffset = 0;
    const size_t window = 4096;
    size_t start = i > window ? i - window : 0;
    for (size_t j = start; j < i; j++) {
      size_t l = 0;
      while (i + l < inSize && in[j + l] == in[i + l]) l++;
      // On a tie the earliest match stays, which is the one with the largest offset.
      if (l > bestLength) {
        bestLength = l;
        bestOffset = i - j;
      }
    }
    // A reference costs at least three bytes; it pays from four on.
    if (bestLength >= 4) {
      out[o++] = marker;
      o += WriteNumber(static_cast<uint32_t>(bestLength), out + o);
      o += WriteNumber(static_cast<uint32_t>(bestOffset), out + o);
      i += bestLength;
    } else if (in[i] == marker) {
      out[o++] = marker;
      out[o++] = 0;
      i++;
    } else {
      out[o++] = in[i++];
    }
  }
  return o;
}
