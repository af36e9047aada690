#include "engine/RenderKernel.h"

#include "engine/SafeArith.h"

namespace {

// One value of the ring, clamped to -8192..8191 in 16-bit units so that v
// stays inside 32 bits even at A = 4.0.
inline fixed ClampFeedback(fixed x) {
  if (x < -268435456) return -268435456;
  if (x > 268402688) return 268402688;
  return x;
}

template <int CH, bool LINEAR, int FILTER, bool FEEDBACK, bool GENERAL>
void RunFrames(RenderKernel &k, int n) {
  const short *const data = k.data;
  const int64_t last = k.lastFrame;
  const int32_t inc = k.inc;
  const fixed drive = k.drive;
  const int32_t mask = k.crushMask;
  const fixed gain = k.gain;
  const fixed panA = k.panA;
  const fixed panB = k.panB;
  const fixed amount = k.amount;
  const bool subtract = k.subtract;
  fixed (*const ring)[2] = k.ring;
  int64_t p = k.pos;
  int wp = k.writePos;
  int rp = k.readPos;
  fixed *out = k.out;
  // The filter's memories live in registers for the run, not behind a
  // pointer that the output stores might alias.
  ChannelFilter filter;
  if (FILTER != RenderKernel::FILTER_OFF) filter = *k.filter;

  for (int j = 0; j < n; ++j) {
    const int64_t f = p >> 15;
    const int32_t frac = static_cast<int32_t>(p & 0x7FFF);
    int64_t r0;
    int64_t r1;
    if (GENERAL) {
      r0 = k.ReadFrame(f);
      r1 = r0 < last ? r0 + 1 : last;
    } else {
      r0 = f;
      r1 = f + 1;
    }
    const short *const a0 = data + r0 * CH;
    const short *const a1 = data + r1 * CH;
    fixed v[CH];
    for (int c = 0; c < CH; ++c) {
      const int32_t s0 = a0[c];
      const int32_t s1 = a1[c];
      fixed x;
      // A sample carried as s * 32768 times a 15-bit weight, floored, is
      // exactly s * weight: no 64-bit product is needed here.
      if (LINEAR) x = s0 * (32768 - frac) + s1 * frac;
      else x = (frac > 0x4000 ? s1 : s0) * 32768;
      if (FEEDBACK) {
        const fixed q = fp_mul(ClampFeedback(ring[rp][c]), amount);
        x = subtract ? WrapSub(x, q) : WrapAdd(x, q);
      }
      x = fp_mul(x, drive) & mask;
      x = fp_mul(x, gain);
      if (FILTER == RenderKernel::FILTER_PLAIN) x = filter.Process<false>(x, c);
      if (FILTER == RenderKernel::FILTER_SCREAM) x = filter.Process<true>(x, c);
      v[c] = x;
    }
    const fixed left = fp_mul(v[CH - 1], panA);
    const fixed right = fp_mul(v[0], panB);
    out[0] = left;
    out[1] = right;
    out += 2;
    ring[wp][0] = left;
    ring[wp][1] = right;
    if (++wp == RenderKernel::RING_FRAMES) wp = 0;
    if (FEEDBACK) {
      if (++rp == RenderKernel::RING_FRAMES) rp = 0;
    }
    p += inc;
  }
  if (!FEEDBACK) rp = static_cast<int>((rp + n) % RenderKernel::RING_FRAMES);

  if (FILTER != RenderKernel::FILTER_OFF) *k.filter = filter;
  k.pos = p;
  k.writePos = wp;
  k.readPos = rp;
  k.out = out;
}

typedef void (*RunFunction)(RenderKernel &, int);

template <int CH, bool LINEAR, int FILTER, bool FEEDBACK>
RunFunction Pick(bool general) {
  return general ? RunFrames<CH, LINEAR, FILTER, FEEDBACK, true>
                 : RunFrames<CH, LINEAR, FILTER, FEEDBACK, false>;
}

template <int CH, bool LINEAR, int FILTER>
RunFunction Pick(bool feedback, bool general) {
  return feedback ? Pick<CH, LINEAR, FILTER, true>(general) : Pick<CH, LINEAR, FILTER, false>(general);
}

template <int CH, bool LINEAR>
RunFunction Pick(int filter, bool feedback, bool general) {
  switch (filter) {
    case RenderKernel::FILTER_PLAIN: return Pick<CH, LINEAR, RenderKernel::FILTER_PLAIN>(feedback, general);
    case RenderKernel::FILTER_SCREAM: return Pick<CH, LINEAR, RenderKernel::FILTER_SCREAM>(feedback, general);
    default: return Pick<CH, LINEAR, RenderKernel::FILTER_OFF>(feedback, general);
  }
}

template <int CH>
RunFunction Pick(bool linear, int filter, bool feedback, bool general) {
  return linear ? Pick<CH, true>(filter, feedback, general) : Pick<CH, false>(filter, feedback, general);
}

}  // namespace

RenderKernel::RenderKernel()
    : data(nullptr), channels(1), lastFrame(0), pos(0), inc(0), linear(true),
      filterKind(FILTER_OFF), filter(nullptr), feedback(false), subtract(false), amount(0),
      ring(nullptr), writePos(0), readPos(0), drive(FIXED_ONE), crushMask(-1), gain(0),
      panA(0), panB(0), downsampleKind(DS_NONE), startFrame(0), downsampleMask(-1),
      out(nullptr) {}

int64_t RenderKernel::ReadFrame(int64_t f) const {
  int64_t r = f;
  if (downsampleKind == DS_NORMAL) {
    r = startFrame + ((f - startFrame) & downsampleMask);
  } else if (downsampleKind == DS_LEGACY) {
    // The byte offset of the frame is rounded down, not the frame number.
    // The mask clears at least the lowest bit, and for stereo data the
    // masked offset is a multiple of four whenever it differs from the
    // unmasked one, so the shift back to frames is exact.
    const int64_t bytes = (f * 2 * channels) & downsampleMask;
    r = bytes >> (channels == 2 ? 2 : 1);
  }
  if (r < 0) r = 0;
  if (r > lastFrame) r = lastFrame;
  return r;
}

void RenderKernel::Run(int n) {
  if (n <= 0) return;
  // Straight reads are safe when every frame of the run and its successor
  // lie inside the sample; the position moves monotonically within a run,
  // so its two ends decide.
  bool general = downsampleKind != DS_NONE;
  if (!general) {
    const int64_t f0 = pos >> 15;
    const int64_t f1 = (pos + static_cast<int64_t>(n - 1) * inc) >> 15;
    const int64_t lo = f0 < f1 ? f0 : f1;
    const int64_t hi = f0 < f1 ? f1 : f0;
    general = lo < 0 || hi + 1 > lastFrame;
  }
  RunFunction run = channels == 2 ? Pick<2>(linear, filterKind, feedback, general)
                                  : Pick<1>(linear, filterKind, feedback, general);
  run(*this, n);
}
