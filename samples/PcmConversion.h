#pragma once

#include <cstdint>

// Turns the samples of a WAV file, as they are stored, into the 16-bit
// signed samples the engine holds. Every format is rounded to the nearest
// 16-bit value (halves upwards) and clipped, without dither, in integer
// arithmetic alone, so a conversion gives the same samples on every
// machine and a render of a converted sample is as deterministic as any.
//
// Integer formats scale by their width: a 24-bit value v becomes v / 256, a
// 32-bit one v / 65536. Floating point scales by 32768, so -1.0 is -32768,
// +1.0 clips to 32767, and a float that holds v / 2^23 gives what the 24-bit
// value v gives; beyond +-1.0 clips, a NaN is silence.
class PcmConversion {
public:
  // 8-bit data is unsigned.
  static int16_t FromPcm8(const unsigned char *p);
  static int16_t FromPcm16(const unsigned char *p);
  static int16_t FromPcm24(const unsigned char *p);
  static int16_t FromPcm32(const unsigned char *p);
  static int16_t FromFloat32(const unsigned char *p);
  static int16_t FromFloat64(const unsigned char *p);

  // Converts count little-endian samples of bytesPerSample bytes each from
  // raw into out. isFloat picks IEEE floating point (4 or 8 bytes) over
  // integers (1 to 4 bytes). False, touching nothing, for any other size.
  static bool Convert(const unsigned char *raw, int count, bool isFloat, int bytesPerSample, int16_t *out);
};
