#include "samples/PcmConversion.h"

namespace {

int16_t Clip(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// value / 2^shift rounded to nearest, halves upwards (an arithmetic shift
// floors, so adding half first rounds).
int64_t RoundShift(int64_t value, int shift) { return (value + (int64_t(1) << (shift - 1))) >> shift; }

// sign * mantissa * 2^exponent * 32768, rounded and clipped: the value of an
// IEEE number once its fields are taken apart. The mantissa holds at most
// 53 bits, so a left shift of 10 or more clips whatever it holds, and a
// right shift of 60 or more leaves less than a half.
int16_t ScaledFloat(bool negative, uint64_t mantissa, int exponent) {
  const int shift = -(exponent + 15);
  int64_t result;
  if (mantissa == 0) {
    result = 0;
  } else if (shift <= 0) {
    result = -shift >= 10 ? 0x7FFFFFFF : static_cast<int64_t>(mantissa << -shift);
    if (negative) result = -result;
  } else if (shift >= 60) {
    result = 0;
  } else {
    const int64_t signedMantissa = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
    result = RoundShift(signedMantissa, shift);
  }
  return Clip(result);
}

}  // namespace

int16_t PcmConversion::FromPcm8(const unsigned char *p) { return static_cast<int16_t>(p[0] * 256 - 32768); }

int16_t PcmConversion::FromPcm16(const unsigned char *p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

int16_t PcmConversion::FromPcm24(const unsigned char *p) {
  const uint32_t bits = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  const int64_t v = static_cast<int64_t>(bits) - ((bits & 0x800000u) ? 0x1000000 : 0);
  return Clip(RoundShift(v, 8));
}

int16_t PcmConversion::FromPcm32(const unsigned char *p) {
  const uint32_t bits = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
                        (static_cast<uint32_t>(p[3]) << 24);
  const int64_t v = static_cast<int64_t>(bits) - ((bits & 0x80000000u) ? (int64_t(1) << 32) : 0);
  return Clip(RoundShift(v, 16));
}

int16_t PcmConversion::FromFloat32(const unsigned char *p) {
  const uint32_t bits = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
                        (static_cast<uint32_t>(p[3]) << 24);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) return fraction ? 0 : (negative ? -32768 : 32767);
  // Subnormals have no hidden bit and the smallest exponent.
  if (biased == 0) return ScaledFloat(negative, fraction, 1 - 127 - 23);
  return ScaledFloat(negative, fraction | 0x800000u, biased - 127 - 23);
}

int16_t PcmConversion::FromFloat64(const unsigned char *p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; i--) bits = bits << 8 | p[i];
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (biased == 0x7FF) return fraction ? 0 : (negative ? -32768 : 32767);
  if (biased == 0) return ScaledFloat(negative, fraction, 1 - 1023 - 52);
  return ScaledFloat(negative, fraction | (uint64_t(1) << 52), biased - 1023 - 52);
}

bool PcmConversion::Convert(const unsigned char *raw, int count, bool isFloat, int bytesPerSample, int16_t *out) {
  int16_t (*one)(const unsigned char *) = nullptr;
  if (isFloat) {
    one = bytesPerSample == 4 ? FromFloat32 : (bytesPerSample == 8 ? FromFloat64 : nullptr);
  } else {
    const decltype(one) integers[] = {nullptr, FromPcm8, FromPcm16, FromPcm24, FromPcm32};
    one = bytesPerSample >= 1 && bytesPerSample <= 4 ? integers[bytesPerSample] : nullptr;
  }
  if (!one) return false;
  for (int i = 0; i < count; i++) out[i] = one(raw + static_cast<int64_t>(i) * bytesPerSample);
  return true;
}
