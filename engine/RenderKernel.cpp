#include "engine/RenderKernel.h"

#include "foundation/BlockMath.h"
#include "foundation/SafeArith.h"
#include "foundation/TargetClones.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(ZINTOR_NO_CLONES)
#include <immintrin.h>
#define ZINTOR_GATHER 1
#endif

namespace {

// One value of the ring, clamped to -8192..8191 in 16-bit units so that the
// sample plus the fed-back value stays inside 32 bits even at a feedback
// amount of 4.0.
inline fixed ClampFeedback(fixed x) {
  if (x < -268435456) return -268435456;
  if (x > 268402688) return 268402688;
  return x;
}

// How the frame read is found from the play frame.
enum IndexKind {
  INDEX_DIRECT = 0,  // the play frame itself, known to be inside the sample
  INDEX_HELD = 1,    // normal downsampling, every read known to be inside
  INDEX_CHECKED = 2  // anything else: mapped and clamped per frame
};

// The frame to read at position p and its successor (the same frame when
// the read is the sample's last).
template <int CH, int INDEX>
inline void FramePair(const RenderKernel &k, const short *data, int64_t startFrame, int64_t heldMask, int64_t p,
                      const short *&a0, const short *&a1) {
  if constexpr (INDEX == INDEX_DIRECT) {
    a0 = data + (p >> 15) * CH;
    a1 = a0 + CH;
  } else if constexpr (INDEX == INDEX_HELD) {
    const int64_t f = p >> 15;
    a0 = data + (startFrame + ((f - startFrame) & heldMask)) * CH;
    a1 = a0 + CH;
  } else {
    const int64_t r0 = k.ReadFrame(p >> 15);
    a0 = data + r0 * CH;
    a1 = r0 < k.lastFrame ? a0 + CH : a0;
  }
}

// One interpolated value. A sample carried as s * 32768 times a 15-bit
// weight, floored, is exactly s * weight, so the two floored products sum
// to s0 * (32768 - frac) + s1 * frac = s0 * 32768 + (s1 - s0) * frac: one
// small product per value. The sum is exact; only its middle term may leave
// the int32 range, so it is formed modulo 2^32.
template <bool LINEAR>
inline fixed Interpolated(int32_t s0, int32_t s1, int32_t frac) {
  if constexpr (LINEAR)
    return static_cast<fixed>(static_cast<uint32_t>(s0) * 32768u +
                              static_cast<uint32_t>(s1 - s0) * static_cast<uint32_t>(frac));
  else
    return (frac > 0x4000 ? s1 : s0) * 32768;
}

// The filter variant of a kernel filter kind.
template <int FILTER>
struct FilterShape {
  static constexpr bool SCREAM = FILTER == RenderKernel::FILTER_SCREAM || FILTER == RenderKernel::FILTER_SCREAM_UNMIXED;
  static constexpr bool MIXED = FILTER == RenderKernel::FILTER_PLAIN || FILTER == RenderKernel::FILTER_SCREAM;
};

template <int CH, bool LINEAR, bool SHAPE, int FILTER, bool FEEDBACK, int INDEX>
void RunFrames(RenderKernel &k, int n) {
  const short *const data = k.data;
  const int32_t inc = k.inc;
  const fixed drive = k.drive;
  const int32_t mask = k.crushMask;
  const fixed gain = k.gain;
  const fixed panA = k.panA;
  const fixed panB = k.panB;
  const fixed amount = k.amount;
  const bool subtract = k.subtract;
  fixed *const ringStart = &k.ring[0][0];
  const fixed *const ringEnd = ringStart + 2 * RenderKernel::RING_FRAMES;
  fixed *write = ringStart + 2 * k.writePos;
  const fixed *read = ringStart + 2 * k.readPos;
  const int64_t startFrame = k.startFrame;
  const int64_t heldMask = k.downsampleMask;
  int64_t p = k.pos;
  fixed *out = k.out;
  fixed *const outEnd = out + 2 * n;

  // The filter's memories and coefficients live in plain locals for the
  // run, not behind a pointer that the output stores might alias, nor in a
  // copy of the whole filter (which the compiler keeps in memory, putting a
  // store and a load into the recursion of every frame).
  fixed low[2] = {0, 0}, band[2] = {0, 0}, dry[2] = {0, 0};
  fixed typeMix = 0, resCoef = 0, cutCoef = 0, screamGain = 0;
  if constexpr (FILTER != RenderKernel::FILTER_OFF) {
    const ChannelFilter &f = *k.filter;
    for (int c = 0; c < CH; ++c) {
      low[c] = f.low[c];
      band[c] = f.band[c];
      dry[c] = f.dryCarry[c];
    }
    typeMix = f.typeMix;
    resCoef = f.resCoef;
    cutCoef = f.cutCoef;
    screamGain = f.screamGain;
  }

  while (out != outEnd) {
    const int32_t frac = static_cast<int32_t>(p & 0x7FFF);
    const short *a0;
    const short *a1;
    FramePair<CH, INDEX>(k, data, startFrame, heldMask, p, a0, a1);
    fixed v[CH];
    for (int c = 0; c < CH; ++c) {
      fixed x = Interpolated<LINEAR>(a0[c], a1[c], frac);
      if constexpr (FEEDBACK) {
        const fixed q = fp_mul(ClampFeedback(read[c]), amount);
        x = subtract ? WrapSub(x, q) : WrapAdd(x, q);
      }
      // Drive 1.0 and crush 16 leave every value as it is (the rounded
      // product by 0x8000 is exact), so the plain path skips them.
      if constexpr (SHAPE) x = fp_mul(x, drive) & mask;
      x = fp_mul(x, gain);
      if constexpr (FILTER != RenderKernel::FILTER_OFF)
        x = ChannelFilter::Step<FilterShape<FILTER>::SCREAM, FilterShape<FILTER>::MIXED>(
            x, low[c], band[c], dry[c], typeMix, resCoef, cutCoef, screamGain);
      v[c] = x;
    }
    const fixed left = fp_mul(v[CH - 1], panA);
    const fixed right = fp_mul(v[0], panB);
    out[0] = left;
    out[1] = right;
    out += 2;
    write[0] = left;
    write[1] = right;
    write += 2;
    if constexpr (FEEDBACK) read += 2;
    p += inc;
  }

  if constexpr (FILTER != RenderKernel::FILTER_OFF) {
    for (int c = 0; c < CH; ++c) {
      k.filter->low[c] = low[c];
      k.filter->band[c] = band[c];
      k.filter->dryCarry[c] = dry[c];
    }
  }
  k.pos = p;
  // Run never lets a run cross the end of the ring: wrap only here.
  if (write == ringEnd) write = ringStart;
  k.writePos = static_cast<int>((write - ringStart) / 2);
  if constexpr (FEEDBACK) {
    if (read == ringEnd) read = ringStart;
    k.readPos = static_cast<int>((read - ringStart) / 2);
  } else {
    k.readPos = static_cast<int>((k.readPos + n) % RenderKernel::RING_FRAMES);
  }
  k.out = out;
}

// --- The blocked form of the feedback-free loop ---
//
// Without the feedback nothing a frame computes depends on an earlier frame
// but the filter, so the loop splits into passes over a block: the reads
// and the interpolation (every read is a different address), then drive,
// crush and gain over the whole block at once, where the compiler can use
// vector instructions, then the filter frame by frame, then the pan. Run
// takes this form only when drive, gain and both pan values lie in
// 0..0x8000, where the rounded product has an exact 32-bit form
// (fp_mul_split); the values are the same as the frame loop's, to
// the bit.

const int CHUNK = 256;  // frames per block: 1 KB per source channel, on the stack
const int LANES = 8;    // a fixed inner count lets the compiler vectorise

// out and ring get, per frame, fp_mul(fp_mul(x, gain), panA) then the same
// with panB.
ZINTOR_CLONES void GainPanMono(const fixed *__restrict x, int n, fixed gain, fixed panA, fixed panB,
                               fixed *__restrict out, fixed *__restrict ring) {
  int j = 0;
  for (; j + LANES <= n; j += LANES) {
    for (int t = 0; t < LANES; ++t) {
      const fixed v = fp_mul_split(x[j + t], gain);
      const fixed l = fp_mul_split(v, panA);
      const fixed r = fp_mul_split(v, panB);
      out[2 * (j + t)] = l;
      out[2 * (j + t) + 1] = r;
      ring[2 * (j + t)] = l;
      ring[2 * (j + t) + 1] = r;
    }
  }
  for (; j < n; ++j) {
    const fixed v = fp_mul_split(x[j], gain);
    const fixed l = fp_mul_split(v, panA);
    const fixed r = fp_mul_split(v, panB);
    out[2 * j] = l;
    out[2 * j + 1] = r;
    ring[2 * j] = l;
    ring[2 * j + 1] = r;
  }
}

// The left value comes from the last source channel (x1), the right one
// from the first (x0).
ZINTOR_CLONES void GainPanStereo(const fixed *__restrict x0, const fixed *__restrict x1, int n, fixed gain, fixed panA,
                                 fixed panB, fixed *__restrict out, fixed *__restrict ring) {
  int j = 0;
  for (; j + LANES <= n; j += LANES) {
    for (int t = 0; t < LANES; ++t) {
      const fixed l = fp_mul_split(fp_mul_split(x1[j + t], gain), panA);
      const fixed r = fp_mul_split(fp_mul_split(x0[j + t], gain), panB);
      out[2 * (j + t)] = l;
      out[2 * (j + t) + 1] = r;
      ring[2 * (j + t)] = l;
      ring[2 * (j + t) + 1] = r;
    }
  }
  for (; j < n; ++j) {
    const fixed l = fp_mul_split(fp_mul_split(x1[j], gain), panA);
    const fixed r = fp_mul_split(fp_mul_split(x0[j], gain), panB);
    out[2 * j] = l;
    out[2 * j + 1] = r;
    ring[2 * j] = l;
    ring[2 * j + 1] = r;
  }
}

// Each value times the drive, then cut to the crush depth by the mask.
ZINTOR_CLONES void DriveCrush(fixed *__restrict x, int n, fixed drive, int32_t mask) {
  int j = 0;
  for (; j + LANES <= n; j += LANES)
    for (int t = 0; t < LANES; ++t) x[j + t] = fp_mul_split(x[j + t], drive) & mask;
  for (; j < n; ++j) x[j] = fp_mul_split(x[j], drive) & mask;
}

#ifdef ZINTOR_GATHER
// Where the processor has AVX2, the reads of a linear run with direct
// indices are done eight frames at a time: for mono data one 32-bit gather
// per frame fetches the frame and the one after it (adjacent 16-bit
// values), and the interpolation runs on the eight at once. The positions
// are taken relative to the lowest frame of the block, so that they fit 31
// bits; otherwise it is the arithmetic of the frame loop, value for value.
const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);

// Interpolates m frames at relative positions rel + j * inc (j < m), all of
// them in 0..2^31 - 1, reading base[rel >> 15] and the frame after it.
// Returns how many it did (a multiple of 8); the caller does the rest.
__attribute__((target("avx2"))) int GatherMonoLinear(const short *base, uint32_t rel, int32_t inc, int m,
                                                     fixed *__restrict x) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i r =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(rel)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(inc)));
  const __m256i step = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(inc) * 8u));
  const __m256i fracMask = _mm256_set1_epi32(0x7FFF);
  const int *const words = reinterpret_cast<const int *>(base);
  int j = 0;
  for (; j + 8 <= m; j += 8) {
    const __m256i index = _mm256_srli_epi32(r, 15);
    const __m256i frac = _mm256_and_si256(r, fracMask);
    // Byte offset 2 * index: the low half is the frame, the high half the
    // next one (little-endian).
    const __m256i w = _mm256_i32gather_epi32(words, index, 2);
    const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(w, 16), 16);
    const __m256i s1 = _mm256_srai_epi32(w, 16);
    const __m256i v = _mm256_add_epi32(_mm256_slli_epi32(s0, 15), _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), frac));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(x + j), v);
    r = _mm256_add_epi32(r, step);
  }
  return j;
}

// The same for stereo data: one gather fetches both values of a frame (the
// first source channel in the low half), a second one those of the frame
// after it.
__attribute__((target("avx2"))) int GatherStereoLinear(const short *base, uint32_t rel, int32_t inc, int m,
                                                       fixed *__restrict x0, fixed *__restrict x1) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i r =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(rel)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(inc)));
  const __m256i step = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(inc) * 8u));
  const __m256i fracMask = _mm256_set1_epi32(0x7FFF);
  const int *const frames = reinterpret_cast<const int *>(base);
  const int *const nextFrames = reinterpret_cast<const int *>(base + 2);
  int j = 0;
  for (; j + 8 <= m; j += 8) {
    const __m256i index = _mm256_srli_epi32(r, 15);
    const __m256i frac = _mm256_and_si256(r, fracMask);
    const __m256i w0 = _mm256_i32gather_epi32(frames, index, 4);
    const __m256i w1 = _mm256_i32gather_epi32(nextFrames, index, 4);
    const __m256i a0 = _mm256_srai_epi32(_mm256_slli_epi32(w0, 16), 16);
    const __m256i a1 = _mm256_srai_epi32(_mm256_slli_epi32(w1, 16), 16);
    const __m256i b0 = _mm256_srai_epi32(w0, 16);
    const __m256i b1 = _mm256_srai_epi32(w1, 16);
    const __m256i v0 = _mm256_add_epi32(_mm256_slli_epi32(a0, 15), _mm256_mullo_epi32(_mm256_sub_epi32(a1, a0), frac));
    const __m256i v1 = _mm256_add_epi32(_mm256_slli_epi32(b0, 15), _mm256_mullo_epi32(_mm256_sub_epi32(b1, b0), frac));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(x0 + j), v0);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(x1 + j), v1);
    r = _mm256_add_epi32(r, step);
  }
  return j;
}

// The block's positions relative to its lowest frame, when they all fit 31
// bits: base is that frame's data, rel the first position.
template <int CH>
inline bool RelativeSpan(const short *data, int64_t p, int32_t inc, int m, const short *&base, uint32_t &rel) {
  const int64_t last = p + static_cast<int64_t>(m - 1) * inc;
  const int64_t low = (inc < 0 ? last : p) >> 15;
  const int64_t span = (inc < 0 ? p : last) - low * 32768;
  if (span >= (int64_t{1} << 31) - 32768) return false;
  base = data + low * CH;
  rel = static_cast<uint32_t>(p - low * 32768);
  return true;
}
#endif

// The reads and the interpolation of m frames from position p (advanced),
// one value per source channel into x[c].
template <int CH, bool LINEAR, int INDEX>
void Interpolate(const RenderKernel &k, int64_t &position, int m, fixed (*__restrict x)[CHUNK]) {
  const short *const data = k.data;
  const int32_t inc = k.inc;
  const int64_t startFrame = k.startFrame;
  const int64_t heldMask = k.downsampleMask;
  int64_t p = position;
  int j = 0;
#ifdef ZINTOR_GATHER
  if constexpr (LINEAR && INDEX == INDEX_DIRECT) {
    const short *base;
    uint32_t rel;
    if (haveAvx2 && m >= 8 && RelativeSpan<CH>(data, p, inc, m, base, rel)) {
      if constexpr (CH == 1)
        j = GatherMonoLinear(base, rel, inc, m, x[0]);
      else
        j = GatherStereoLinear(base, rel, inc, m, x[0], x[1]);
      p += static_cast<int64_t>(j) * inc;
    }
  }
#endif
  for (; j < m; ++j) {
    const int32_t frac = static_cast<int32_t>(p & 0x7FFF);
    const short *a0;
    const short *a1;
    FramePair<CH, INDEX>(k, data, startFrame, heldMask, p, a0, a1);
    for (int c = 0; c < CH; ++c) {
      x[c][j] = Interpolated<LINEAR>(a0[c], a1[c], frac);
    }
    p += inc;
  }
  position = p;
}

// The filter over a block, in place: the one part of a filtered run that
// depends on the frame before. The memories stay in locals for the block.
template <int CH, int FILTER>
void FilterBlock(ChannelFilter &f, int m, fixed (*__restrict x)[CHUNK]) {
  constexpr bool SCREAM = FilterShape<FILTER>::SCREAM;
  constexpr bool MIXED = FilterShape<FILTER>::MIXED;
  fixed low[CH], band[CH], dry[CH];
  for (int c = 0; c < CH; ++c) {
    low[c] = f.low[c];
    band[c] = f.band[c];
    dry[c] = f.dryCarry[c];
  }
  const fixed typeMix = f.typeMix, resCoef = f.resCoef, cutCoef = f.cutCoef, screamGain = f.screamGain;
  for (int j = 0; j < m; ++j)
    for (int c = 0; c < CH; ++c)
      x[c][j] =
          ChannelFilter::Step<SCREAM, MIXED>(x[c][j], low[c], band[c], dry[c], typeMix, resCoef, cutCoef, screamGain);
  for (int c = 0; c < CH; ++c) {
    f.low[c] = low[c];
    f.band[c] = band[c];
    f.dryCarry[c] = dry[c];
  }
}

template <int CH, bool LINEAR, bool SHAPE, int FILTER, int INDEX>
void RunBlocked(RenderKernel &k, int n) {
  fixed *const ringStart = &k.ring[0][0];
  const fixed *const ringEnd = ringStart + 2 * RenderKernel::RING_FRAMES;
  fixed *write = ringStart + 2 * k.writePos;
  fixed *out = k.out;
  int64_t p = k.pos;
  fixed x[CH][CHUNK];
  for (int done = 0; done < n;) {
    const int m = n - done < CHUNK ? n - done : CHUNK;
    Interpolate<CH, LINEAR, INDEX>(k, p, m, x);
    if constexpr (SHAPE)
      for (int c = 0; c < CH; ++c) DriveCrush(x[c], m, k.drive, k.crushMask);
    if constexpr (FILTER == RenderKernel::FILTER_OFF) {
      if constexpr (CH == 1)
        GainPanMono(x[0], m, k.gain, k.panA, k.panB, out, write);
      else
        GainPanStereo(x[0], x[1], m, k.gain, k.panA, k.panB, out, write);
    } else {
      // The gain comes before the filter, the pan after it; the rounded
      // product by unity is the value itself, so the pan pass takes it.
      for (int c = 0; c < CH; ++c) BlockMath::Scale(x[c], m, k.gain);
      FilterBlock<CH, FILTER>(*k.filter, m, x);
      if constexpr (CH == 1)
        GainPanMono(x[0], m, FIXED_ONE, k.panA, k.panB, out, write);
      else
        GainPanStereo(x[0], x[1], m, FIXED_ONE, k.panA, k.panB, out, write);
    }
    out += 2 * m;
    write += 2 * m;
    done += m;
  }
  k.pos = p;
  // Run never lets a run cross the end of the ring: wrap only here.
  if (write == ringEnd) write = ringStart;
  k.writePos = static_cast<int>((write - ringStart) / 2);
  k.readPos = static_cast<int>((k.readPos + n) % RenderKernel::RING_FRAMES);
  k.out = out;
}

typedef void (*RunFunction)(RenderKernel &, int);

// The table of loop variants, indexed by the run's properties.
template <int CH, bool LINEAR, bool SHAPE, int FILTER, bool FEEDBACK>
RunFunction PickIndex(int index) {
  switch (index) {
    case INDEX_DIRECT:
      return RunFrames<CH, LINEAR, SHAPE, FILTER, FEEDBACK, INDEX_DIRECT>;
    case INDEX_HELD:
      return RunFrames<CH, LINEAR, SHAPE, FILTER, FEEDBACK, INDEX_HELD>;
    default:
      return RunFrames<CH, LINEAR, SHAPE, FILTER, FEEDBACK, INDEX_CHECKED>;
  }
}

template <int CH, bool LINEAR, bool SHAPE, int FILTER>
RunFunction PickFeedback(bool feedback, int index) {
  return feedback ? PickIndex<CH, LINEAR, SHAPE, FILTER, true>(index)
                  : PickIndex<CH, LINEAR, SHAPE, FILTER, false>(index);
}

template <int CH, bool LINEAR, bool SHAPE>
RunFunction PickFilter(int filter, bool feedback, int index) {
  switch (filter) {
    case RenderKernel::FILTER_PLAIN:
      return PickFeedback<CH, LINEAR, SHAPE, RenderKernel::FILTER_PLAIN>(feedback, index);
    case RenderKernel::FILTER_SCREAM:
      return PickFeedback<CH, LINEAR, SHAPE, RenderKernel::FILTER_SCREAM>(feedback, index);
    case RenderKernel::FILTER_PLAIN_UNMIXED:
      return PickFeedback<CH, LINEAR, SHAPE, RenderKernel::FILTER_PLAIN_UNMIXED>(feedback, index);
    case RenderKernel::FILTER_SCREAM_UNMIXED:
      return PickFeedback<CH, LINEAR, SHAPE, RenderKernel::FILTER_SCREAM_UNMIXED>(feedback, index);
    default:
      return PickFeedback<CH, LINEAR, SHAPE, RenderKernel::FILTER_OFF>(feedback, index);
  }
}

template <int CH>
RunFunction PickChannels(bool linear, bool shape, int filter, bool feedback, int index) {
  if (linear)
    return shape ? PickFilter<CH, true, true>(filter, feedback, index)
                 : PickFilter<CH, true, false>(filter, feedback, index);
  return shape ? PickFilter<CH, false, true>(filter, feedback, index)
               : PickFilter<CH, false, false>(filter, feedback, index);
}

template <int CH, bool LINEAR, bool SHAPE, int FILTER>
RunFunction PickBlocked(int index) {
  switch (index) {
    case INDEX_DIRECT:
      return RunBlocked<CH, LINEAR, SHAPE, FILTER, INDEX_DIRECT>;
    case INDEX_HELD:
      return RunBlocked<CH, LINEAR, SHAPE, FILTER, INDEX_HELD>;
    default:
      return RunBlocked<CH, LINEAR, SHAPE, FILTER, INDEX_CHECKED>;
  }
}

template <int CH, bool LINEAR, bool SHAPE>
RunFunction PickBlockedFilter(int filter, int index) {
  switch (filter) {
    case RenderKernel::FILTER_PLAIN:
      return PickBlocked<CH, LINEAR, SHAPE, RenderKernel::FILTER_PLAIN>(index);
    case RenderKernel::FILTER_SCREAM:
      return PickBlocked<CH, LINEAR, SHAPE, RenderKernel::FILTER_SCREAM>(index);
    case RenderKernel::FILTER_PLAIN_UNMIXED:
      return PickBlocked<CH, LINEAR, SHAPE, RenderKernel::FILTER_PLAIN_UNMIXED>(index);
    case RenderKernel::FILTER_SCREAM_UNMIXED:
      return PickBlocked<CH, LINEAR, SHAPE, RenderKernel::FILTER_SCREAM_UNMIXED>(index);
    default:
      return PickBlocked<CH, LINEAR, SHAPE, RenderKernel::FILTER_OFF>(index);
  }
}

template <int CH>
RunFunction PickBlockedChannels(bool linear, bool shape, int filter, int index) {
  if (linear)
    return shape ? PickBlockedFilter<CH, true, true>(filter, index) : PickBlockedFilter<CH, true, false>(filter, index);
  return shape ? PickBlockedFilter<CH, false, true>(filter, index) : PickBlockedFilter<CH, false, false>(filter, index);
}

inline bool InUnitRange(fixed g) { return g >= 0 && g <= FIXED_ONE; }

}  // namespace

RenderKernel::RenderKernel()
    : data(nullptr), channels(1), lastFrame(0), pos(0), inc(0), linear(true), filterKind(FILTER_OFF), filter(nullptr),
      feedback(false), subtract(false), amount(0), ring(nullptr), writePos(0), readPos(0), drive(FIXED_ONE),
      crushMask(-1), gain(0), panA(0), panB(0), downsampleKind(DS_NONE), startFrame(0), downsampleMask(-1),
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

RenderKernel::Loop RenderKernel::loop_ = nullptr;

void RenderKernel::SetLoop(Loop loop) { loop_ = loop; }

void RenderKernel::Run(int n) {
  if (n <= 0) return;
  if (loop_) {
    loop_(*this, n);
    return;
  }
  // The position moves monotonically within a run, so its two ends bound
  // every frame read: when they and the frames after them lie inside the
  // sample, the loop reads without checks.
  const int64_t f0 = pos >> 15;
  const int64_t f1 = (pos + static_cast<int64_t>(n - 1) * inc) >> 15;
  const int64_t lo = f0 < f1 ? f0 : f1;
  const int64_t hi = f0 < f1 ? f1 : f0;
  int index = INDEX_CHECKED;
  if (downsampleKind == DS_NONE) {
    if (lo >= 0 && hi + 1 <= lastFrame) index = INDEX_DIRECT;
  } else if (downsampleKind == DS_NORMAL) {
    // A held read lies at most 2^downsample - 1 frames before the play
    // frame (downsampleMask is -2^downsample), never after it.
    if (lo + downsampleMask + 1 >= 0 && hi + 1 <= lastFrame) index = INDEX_HELD;
  }
  const bool shape = drive != FIXED_ONE || crushMask != -1;
  // "filter type" 0 passes nothing around the filter: its two products
  // are exactly 0 and the value itself.
  int kind = filterKind;
  if (filter && filter->typeMix == 0) {
    if (kind == FILTER_PLAIN)
      kind = FILTER_PLAIN_UNMIXED;
    else if (kind == FILTER_SCREAM)
      kind = FILTER_SCREAM_UNMIXED;
  }
  RunFunction run;
  if (!feedback && (kind == FILTER_OFF || filter) && InUnitRange(gain) && InUnitRange(panA) && InUnitRange(panB) &&
      (!shape || InUnitRange(drive)))
    run = channels == 2 ? PickBlockedChannels<2>(linear, shape, kind, index)
                        : PickBlockedChannels<1>(linear, shape, kind, index);
  else
    run = channels == 2 ? PickChannels<2>(linear, shape, kind, feedback, index)
                        : PickChannels<1>(linear, shape, kind, feedback, index);
  // Runs stop at the end of the ring, so that the loop never tests for
  // the wrap.
  while (n > 0) {
    int m = RING_FRAMES - writePos;
    if (feedback && RING_FRAMES - readPos < m) m = RING_FRAMES - readPos;
    if (n < m) m = n;
    run(*this, m);
    n -= m;
  }
}
