#include "midi/MidiChannel.h"

namespace {

const int FOURTEEN_BITS = 16384;

// The step of the relative modes for a received value; 0 never moves.
int RelativeDelta(int mode, int v) {
  if (v == 0) return 0;
  switch (mode) {
    case 2:
      return v < 65 ? v : v - 128;
    case 3:
      return v < 65 ? v : 64 - v;
    case 4:
      return v < 65 ? -v : v - 64;
    default:
      return v - 64;
  }
}

// The 14-bit number a value stands for: the inverse of (o + 1) / 16384.
int FourteenBitsOf(float value) {
  if (value == 0.0f) return 0;
  int x = static_cast<int>(value * FOURTEEN_BITS) - 1;
  if (x < 0) x = 0;
  if (x > FOURTEEN_BITS - 1) x = FOURTEEN_BITS - 1;
  return x;
}

}  // namespace

void MidiChannel::ReceiveController(int v) {
  switch (mode_) {
    case 0:
      SetValue(v > 0 ? static_cast<float>(v + 1) / static_cast<float>(range_ / 2) : 0.0f);
      return;
    case 1: {
      const int x = FourteenBitsOf(GetValue());
      SetFourteenBits(v, x % 128);
      return;
    }
    default: {
      float value = GetValue() + static_cast<float>(RelativeDelta(mode_, v)) / static_cast<float>(range_ / 2 - 1);
      if (circular_) {
        if (value > 1.0f) value -= 1.0f;
        if (value < 0.0f) value += 1.0f;
      } else {
        if (value > 1.0f) value = 1.0f;
        if (value < 0.0f) value = 0.0f;
      }
      SetValue(value);
      return;
    }
  }
}

void MidiChannel::ReceiveFine(int v) {
  const int x = FourteenBitsOf(GetValue());
  SetFourteenBits(x / 128, v);
}

void MidiChannel::SetFourteenBits(int coarse, int fine) {
  const int o = coarse * 128 + fine;
  // 0 stands for 0 and every other o for (o + 1) / 16384, so that the top
  // of the range is exactly 1.
  SetValue(o == 0 ? 0.0f : static_cast<float>(o + 1) / FOURTEEN_BITS);
}
