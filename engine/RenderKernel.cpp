#include "engine/RenderKernel.h"

#include "foundation/BlockMath.h"
#include "foundation/SafeArith.h"
#include "foundation/TargetClones.h"

#include <cstring>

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

// How the blocked passes hand a frame on: the ring gets it as it is; the
// output gets it as is (plain), or scaled by the mix gain with the 32-bit
// product (the gain lies in 0..unity) and added to what it holds when keep
// is all ones, stored when keep is 0 - the same values as Emit.
struct OutMix {
  bool plain;
  fixed gain;
  uint32_t keep;
};

inline OutMix OutMixOf(const RenderKernel &k) {
  OutMix m;
  m.plain = k.mixGain == FIXED_ONE && !k.mixAdd;
  m.gain = k.mixGain;
  m.keep = k.mixAdd ? ~0u : 0u;
  return m;
}

inline void PutFrame(fixed *__restrict out, fixed *__restrict ring, int j, fixed l, fixed r) {
  out[2 * j] = l;
  out[2 * j + 1] = r;
  ring[2 * j] = l;
  ring[2 * j + 1] = r;
}

inline void MixFrame(fixed *__restrict out, fixed *__restrict ring, int j, fixed l, fixed r, fixed g, uint32_t keep) {
  ring[2 * j] = l;
  ring[2 * j + 1] = r;
  out[2 * j] =
      static_cast<fixed>((static_cast<uint32_t>(out[2 * j]) & keep) + static_cast<uint32_t>(fp_mul_split(l, g)));
  out[2 * j + 1] =
      static_cast<fixed>((static_cast<uint32_t>(out[2 * j + 1]) & keep) + static_cast<uint32_t>(fp_mul_split(r, g)));
}

// out and ring get, per frame, fp_mul(fp_mul(x, gain), panA) then the same
// with panB (out through the mix).
ZINTOR_CLONES void GainPanMono(const fixed *__restrict x, int n, fixed gain, fixed panA, fixed panB, OutMix mix,
                               fixed *__restrict out, fixed *__restrict ring) {
  int j = 0;
  if (mix.plain) {
    for (; j + LANES <= n; j += LANES) {
      for (int t = 0; t < LANES; ++t) {
        const fixed v = fp_mul_split(x[j + t], gain);
        PutFrame(out, ring, j + t, fp_mul_split(v, panA), fp_mul_split(v, panB));
      }
    }
    for (; j < n; ++j) {
      const fixed v = fp_mul_split(x[j], gain);
      PutFrame(out, ring, j, fp_mul_split(v, panA), fp_mul_split(v, panB));
    }
    return;
  }
  for (; j + LANES <= n; j += LANES) {
    for (int t = 0; t < LANES; ++t) {
      const fixed v = fp_mul_split(x[j + t], gain);
      MixFrame(out, ring, j + t, fp_mul_split(v, panA), fp_mul_split(v, panB), mix.gain, mix.keep);
    }
  }
  for (; j < n; ++j) {
    const fixed v = fp_mul_split(x[j], gain);
    MixFrame(out, ring, j, fp_mul_split(v, panA), fp_mul_split(v, panB), mix.gain, mix.keep);
  }
}

// The left value comes from the last source channel (x1), the right one
// from the first (x0).
ZINTOR_CLONES void GainPanStereo(const fixed *__restrict x0, const fixed *__restrict x1, int n, fixed gain, fixed panA,
                                 fixed panB, OutMix mix, fixed *__restrict out, fixed *__restrict ring) {
  int j = 0;
  if (mix.plain) {
    for (; j + LANES <= n; j += LANES)
      for (int t = 0; t < LANES; ++t)
        PutFrame(out, ring, j + t, fp_mul_split(fp_mul_split(x1[j + t], gain), panA),
                 fp_mul_split(fp_mul_split(x0[j + t], gain), panB));
    for (; j < n; ++j)
      PutFrame(out, ring, j, fp_mul_split(fp_mul_split(x1[j], gain), panA),
               fp_mul_split(fp_mul_split(x0[j], gain), panB));
    return;
  }
  for (; j + LANES <= n; j += LANES)
    for (int t = 0; t < LANES; ++t)
      MixFrame(out, ring, j + t, fp_mul_split(fp_mul_split(x1[j + t], gain), panA),
               fp_mul_split(fp_mul_split(x0[j + t], gain), panB), mix.gain, mix.keep);
  for (; j < n; ++j)
    MixFrame(out, ring, j, fp_mul_split(fp_mul_split(x1[j], gain), panA), fp_mul_split(fp_mul_split(x0[j], gain), panB),
             mix.gain, mix.keep);
}

// Each value times the drive, then cut to the crush depth by the mask.
ZINTOR_CLONES void DriveCrush(fixed *__restrict x, int n, fixed drive, int32_t mask) {
  int j = 0;
  for (; j + LANES <= n; j += LANES)
    for (int t = 0; t < LANES; ++t) x[j + t] = fp_mul_split(x[j + t], drive) & mask;
  for (; j < n; ++j) x[j] = fp_mul_split(x[j], drive) & mask;
}

bool vectorCodeOn = true;

#ifdef ZINTOR_GATHER
// Where the processor has AVX2, linear runs with direct reads are done
// eight frames at a time. Each block's positions are taken relative to its
// lowest frame, so that they fit 31 bits; the interpolation is that of the
// frame loop, value for value. How the eight frame pairs are fetched
// depends on the step: when the block spans at most sixteen frames (every
// note up to an octave above its sample's rate) the frames are loaded once
// and each lane picks its pair by a permutation in the registers, and so
// for mono data spanning at most 32 frames (two octaves up); wider steps
// gather the pairs from memory, which costs several times as much.
const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);

#define ZINTOR_AVX2 __attribute__((target("avx2")))

// Steps up to this span eight frames within sixteen (the last lane's pair
// included, whatever the fraction).
const int32_t DENSE_STEP = 0x10000;
// And these within 32 (the widest that mono loads serve).
const int32_t WIDE_STEP = 0x20000;
// Vector runs keep each block's positions, 32767 + 7 * |step| at most,
// below 2^31.
const int32_t VECTOR_STEP_LIMIT = 1 << 27;

// The block's reads in one place: where its frames start, the eight
// positions relative to there, and whether the loads stay inside the
// sample.
struct BlockReads {
  const short *data;
  int64_t lastFrame;
  int32_t inc;
  int64_t lowOffset;  // from the block's first position to its lowest one
  bool dense;
  bool wide;
};

inline BlockReads BlockReadsOf(const RenderKernel &k) {
  BlockReads r;
  r.data = k.data;
  r.lastFrame = k.lastFrame;
  r.inc = k.inc;
  r.lowOffset = k.inc < 0 ? static_cast<int64_t>(7) * k.inc : 0;
  r.dense = k.inc >= -DENSE_STEP && k.inc <= DENSE_STEP;
  r.wide = k.inc >= -WIDE_STEP && k.inc <= WIDE_STEP;
  return r;
}

// s * 32768 + (s1 - s0) * frac for the eight lanes, from words holding s0
// in their low and s1 in their high half.
ZINTOR_AVX2 inline __m256i InterpolateWords(__m256i w, __m256i frac) {
  const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(w, 16), 16);
  const __m256i s1 = _mm256_srai_epi32(w, 16);
  return _mm256_add_epi32(_mm256_slli_epi32(s0, 15), _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), frac));
}

// The same from the low halves (first source channel) or the high halves
// (second) of two words holding whole stereo frames.
ZINTOR_AVX2 inline __m256i InterpolateLow(__m256i a, __m256i b, __m256i frac) {
  const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
  const __m256i s1 = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
  return _mm256_add_epi32(_mm256_slli_epi32(s0, 15), _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), frac));
}

ZINTOR_AVX2 inline __m256i InterpolateHigh(__m256i a, __m256i b, __m256i frac) {
  const __m256i s0 = _mm256_srai_epi32(a, 16);
  const __m256i s1 = _mm256_srai_epi32(b, 16);
  return _mm256_add_epi32(_mm256_slli_epi32(s0, 15), _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), frac));
}

// The lane-wise pick of word index (0..15) from sixteen words held in lo
// (0..7) and hi (8..15).
ZINTOR_AVX2 inline __m256i PickWords(__m256i lo, __m256i hi, __m256i index) {
  const __m256 fromHigh = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, index)),
                                              _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, index)), fromHigh));
}

// How a block's pairs are fetched: decided per block (READ_ANY), or loaded
// at once on a forward step whose loads are known to stay inside the
// sample, with the block's lowest frame its first (READ_DENSE_FORWARD,
// READ_WIDE_FORWARD for the wider mono loads).
enum BlockRead { READ_ANY = 0, READ_DENSE_FORWARD = 1, READ_WIDE_FORWARD = 2 };

// The frames after a block's lowest one that its loads read.
template <int CH>
constexpr int DenseReach() {
  return CH == 1 ? 16 : 15;
}
const int WIDE_REACH = 32;

// The pair of mono frames starting at frame d (0..15) of the block, from
// the words at offsets 0 and 1.
ZINTOR_AVX2 inline __m256i DensePairs(const short *base, __m256i index) {
  // Word i of the even load holds frames 2i and 2i + 1, of the odd load
  // frames 2i + 1 and 2i + 2: the pair starting at frame d is word d / 2
  // of the load d picks by its lowest bit.
  const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base));
  const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + 1));
  const __m256i half = _mm256_srli_epi32(index, 1);
  const __m256 fromOdd = _mm256_castsi256_ps(_mm256_slli_epi32(index, 31));
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(even, half)),
                                              _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(odd, half)), fromOdd));
}

// The same for d up to 31, from four loads: the even and odd words of the
// first sixteen frames and of the next sixteen.
ZINTOR_AVX2 inline __m256i WidePairs(const short *base, __m256i index) {
  const __m256i half = _mm256_srli_epi32(index, 1);
  const __m256i even = PickWords(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(base)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + 16)), half);
  const __m256i odd = PickWords(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + 1)),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + 17)), half);
  const __m256 fromOdd = _mm256_castsi256_ps(_mm256_slli_epi32(index, 31));
  return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(even), _mm256_castsi256_ps(odd), fromOdd));
}

// The interpolated values of the eight frames from position p on, v0 of
// the first source channel and v1 of the second (stereo only); p moves on
// by eight steps. laneSteps holds 0, inc, 2 inc ... 7 inc.
template <int CH, int READ = READ_ANY>
ZINTOR_AVX2 inline void ReadBlock(const BlockReads &r, __m256i laneSteps, int64_t &p, __m256i &v0, __m256i &v1) {
  constexpr bool forward = READ != READ_ANY;
  const int64_t low = forward ? p >> 15 : (p + r.lowOffset) >> 15;
  const int32_t first = forward ? static_cast<int32_t>(p & 0x7FFF) : static_cast<int32_t>(p - low * 32768);
  const __m256i rel = _mm256_add_epi32(_mm256_set1_epi32(first), laneSteps);
  const __m256i index = _mm256_srli_epi32(rel, 15);
  const __m256i frac = _mm256_and_si256(rel, _mm256_set1_epi32(0x7FFF));
  const short *const base = r.data + low * CH;
  p += static_cast<int64_t>(8) * r.inc;
  if constexpr (CH == 1) {
    __m256i w;
    if constexpr (READ == READ_DENSE_FORWARD) {
      w = DensePairs(base, index);
    } else if constexpr (READ == READ_WIDE_FORWARD) {
      w = WidePairs(base, index);
    } else if (r.dense && low + DenseReach<CH>() <= r.lastFrame) {
      w = DensePairs(base, index);
    } else if (r.wide && low + WIDE_REACH <= r.lastFrame) {
      w = WidePairs(base, index);
    } else {
      // Byte offset 2 * index: the low half is the frame, the high half
      // the next one (little-endian).
      w = _mm256_i32gather_epi32(reinterpret_cast<const int *>(base), index, 2);
    }
    v0 = InterpolateWords(w, frac);
    v1 = v0;
  } else {
    __m256i a, b;
    const __m256i next = _mm256_add_epi32(index, _mm256_set1_epi32(1));
    // The loads read the block's frames 0 to 15, one word per frame.
    if (READ == READ_DENSE_FORWARD || (r.dense && low + DenseReach<CH>() <= r.lastFrame)) {
      const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base));
      const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(base + 16));
      a = PickWords(lo, hi, index);
      b = PickWords(lo, hi, next);
    } else {
      const int *const frames = reinterpret_cast<const int *>(base);
      a = _mm256_i32gather_epi32(frames, index, 4);
      b = _mm256_i32gather_epi32(frames, next, 4);
    }
    v0 = InterpolateLow(a, b, frac);
    v1 = InterpolateHigh(a, b, frac);
  }
}

ZINTOR_AVX2 inline __m256i LaneSteps(int32_t inc) {
  return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(inc));
}

// The rounded product by a gain g in 0..0x7FFF, eight lanes at a time, in
// the split form of fp_mul_split: with v = h * 2^15 + l, it is h * g (a
// 16-bit by 16-bit product, as long as h fits 16 bits) plus the rounded
// (l * g + 2^14) >> 15, which is exactly what the rounding multiply of
// 16-bit words gives. Halves puts h into the high word of each lane and l
// into the low one (v + h * 2^15); the word-pair multiply-add then takes
// h * g from (0, g), and the rounding multiply l * g from (g, 0), whose
// high word is 0. Two multiplies, one of which serves every product of the
// same value.
struct Gain8 {
  __m256i high;   // words (0, g)
  __m256i low;    // words (g, 0)
  __m256i unity;  // all ones when g is unity: the product is the value
};

ZINTOR_AVX2 inline Gain8 GainOf(fixed g) {
  Gain8 r;
  const int w = g >= FIXED_ONE ? 0 : g;
  r.high = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(w) << 16));
  r.low = _mm256_set1_epi32(w);
  r.unity = _mm256_set1_epi32(g == FIXED_ONE ? -1 : 0);
  return r;
}

ZINTOR_AVX2 inline __m256i Halves(__m256i v) {
  return _mm256_add_epi32(v, _mm256_and_si256(v, _mm256_set1_epi32(~0x7FFF)));
}

ZINTOR_AVX2 inline __m256i MulHalves(__m256i halves, const Gain8 &g) {
  return _mm256_add_epi32(_mm256_madd_epi16(halves, g.high), _mm256_mulhrs_epi16(halves, g.low));
}

// The same for a gain that may be unity.
ZINTOR_AVX2 inline __m256i MulHalvesOrSame(__m256i v, __m256i halves, const Gain8 &g) {
  return _mm256_blendv_epi8(MulHalves(halves, g), v, g.unity);
}

// The interpolation of m frames into x (blocks of eight; the caller does
// the rest): the reads of the blocked passes.
template <int CH>
ZINTOR_AVX2 int ReadBlocks(const RenderKernel &k, int64_t &p, int m, fixed (*__restrict x)[CHUNK]) {
  const BlockReads r = BlockReadsOf(k);
  const __m256i laneSteps = LaneSteps(k.inc);
  int j = 0;
  for (; j + 8 <= m; j += 8) {
    __m256i v0, v1;
    ReadBlock<CH>(r, laneSteps, p, v0, v1);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(x[0] + j), v0);
    if constexpr (CH == 2) _mm256_storeu_si256(reinterpret_cast<__m256i *>(x[1] + j), v1);
  }
  return j;
}

// The values fixed for a fused run, and where it stands.
struct FusedRun {
  BlockReads reads;
  __m256i laneSteps;
  __m256i crushMask;
  Gain8 drive, gain, panA, panB, mixGain;
  fixed *out;
  fixed *ring;
  int64_t p;
};

template <int CH, bool SHAPE, bool SCALE, bool ADD, int READ>
ZINTOR_AVX2 inline __attribute__((always_inline)) void FusedLoop(FusedRun &f, int blocks) {
  fixed *out = f.out;
  fixed *ring = f.ring;
  int64_t p = f.p;
  for (int b = 0; b < blocks; ++b) {
    __m256i v0, v1;
    ReadBlock<CH, READ>(f.reads, f.laneSteps, p, v0, v1);
    if constexpr (SHAPE) {
      v0 = _mm256_and_si256(MulHalvesOrSame(v0, Halves(v0), f.drive), f.crushMask);
      if constexpr (CH == 2) v1 = _mm256_and_si256(MulHalvesOrSame(v1, Halves(v1), f.drive), f.crushMask);
    }
    // The left value from the last source channel, the right one from the
    // first.
    __m256i left, right;
    if constexpr (CH == 2) {
      v0 = MulHalves(Halves(v0), f.gain);
      v1 = MulHalves(Halves(v1), f.gain);
      left = MulHalvesOrSame(v1, Halves(v1), f.panA);
      right = MulHalvesOrSame(v0, Halves(v0), f.panB);
    } else {
      v0 = MulHalves(Halves(v0), f.gain);
      const __m256i halves = Halves(v0);
      left = MulHalvesOrSame(v0, halves, f.panA);
      right = MulHalvesOrSame(v0, halves, f.panB);
    }
    const __m256i lo = _mm256_unpacklo_epi32(left, right);  // frames 0, 1 | 4, 5
    const __m256i hi = _mm256_unpackhi_epi32(left, right);  // frames 2, 3 | 6, 7
    __m256i first = _mm256_permute2x128_si256(lo, hi, 0x20);
    __m256i second = _mm256_permute2x128_si256(lo, hi, 0x31);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(ring), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(ring + 8), second);
    if constexpr (SCALE) {
      first = MulHalves(Halves(first), f.mixGain);
      second = MulHalves(Halves(second), f.mixGain);
    }
    if constexpr (ADD) {
      first = _mm256_add_epi32(first, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(out)));
      second = _mm256_add_epi32(second, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(out + 8)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8), second);
    out += 16;
    ring += 16;
  }
  f.out = out;
  f.ring = ring;
  f.p = p;
}

// The whole of a linear, unfiltered, feedback-free run with direct reads
// in one pass, eight frames at a time: read, interpolate, drive and crush
// (SHAPE), gain, pan, store into the ring, then scale by the mix gain
// (SCALE) and add into the output (ADD) or store there, all while the
// values are in registers. Every gain lies in 0..unity (the 32-bit form of
// the rounded product), and each product is taken in the order of the
// frame loop. Returns the frames done, a multiple of eight; k has moved on
// by them.
template <int CH, bool SHAPE, bool SCALE, bool ADD>
ZINTOR_AVX2 int FusedBlocks(RenderKernel &k, int n) {
  FusedRun f;
  f.reads = BlockReadsOf(k);
  f.laneSteps = LaneSteps(k.inc);
  f.crushMask = _mm256_set1_epi32(k.crushMask);
  f.drive = GainOf(k.drive);
  f.gain = GainOf(k.gain);
  f.panA = GainOf(k.panA);
  f.panB = GainOf(k.panB);
  f.mixGain = GainOf(k.mixGain);
  f.out = k.out;
  f.ring = &k.ring[k.writePos][0];
  f.p = k.pos;
  const int blocks = n / 8;
  // Going forward, the blocks whose loads stay inside the sample come
  // first: block b qualifies while p + 8 b inc lies below the frame that
  // many frames before the last one. Those run without a test per block.
  int loaded = 0;
  int reach = 0;
  if (k.inc > 0 && f.reads.dense)
    reach = DenseReach<CH>();
  else if (CH == 1 && k.inc > 0 && f.reads.wide)
    reach = WIDE_REACH;
  if (reach > 0) {
    const int64_t room = (k.lastFrame - reach + 1) * 32768 - k.pos;
    if (room > 0) {
      const int64_t span = static_cast<int64_t>(8) * k.inc;
      const int64_t fit = (room + span - 1) / span;
      loaded = fit < blocks ? static_cast<int>(fit) : blocks;
    }
  }
  if constexpr (CH == 1) {
    if (reach == WIDE_REACH)
      FusedLoop<CH, SHAPE, SCALE, ADD, READ_WIDE_FORWARD>(f, loaded);
    else
      FusedLoop<CH, SHAPE, SCALE, ADD, READ_DENSE_FORWARD>(f, loaded);
  } else {
    FusedLoop<CH, SHAPE, SCALE, ADD, READ_DENSE_FORWARD>(f, loaded);
  }
  FusedLoop<CH, SHAPE, SCALE, ADD, READ_ANY>(f, blocks - loaded);
  const int j = 8 * blocks;
  k.pos = f.p;
  k.out = f.out;
  // Run never lets a run cross the end of the ring.
  k.writePos += j;
  if (k.writePos == RenderKernel::RING_FRAMES) k.writePos = 0;
  k.readPos = (k.readPos + j) % RenderKernel::RING_FRAMES;
  return j;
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
    if (RenderKernel::UsesVectorCode() && inc > -VECTOR_STEP_LIMIT && inc < VECTOR_STEP_LIMIT)
      j = ReadBlocks<CH>(k, p, m, x);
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
  const OutMix mix = OutMixOf(k);
  fixed x[CH][CHUNK];
  for (int done = 0; done < n;) {
    const int m = n - done < CHUNK ? n - done : CHUNK;
    Interpolate<CH, LINEAR, INDEX>(k, p, m, x);
    if constexpr (SHAPE)
      for (int c = 0; c < CH; ++c) DriveCrush(x[c], m, k.drive, k.crushMask);
    if constexpr (FILTER == RenderKernel::FILTER_OFF) {
      if constexpr (CH == 1)
        GainPanMono(x[0], m, k.gain, k.panA, k.panB, mix, out, write);
      else
        GainPanStereo(x[0], x[1], m, k.gain, k.panA, k.panB, mix, out, write);
    } else {
      // The gain comes before the filter, the pan after it; the rounded
      // product by unity is the value itself, so the pan pass takes it.
      for (int c = 0; c < CH; ++c) BlockMath::Scale(x[c], m, k.gain);
      FilterBlock<CH, FILTER>(*k.filter, m, x);
      if constexpr (CH == 1)
        GainPanMono(x[0], m, FIXED_ONE, k.panA, k.panB, mix, out, write);
      else
        GainPanStereo(x[0], x[1], m, FIXED_ONE, k.panA, k.panB, mix, out, write);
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

// The frame loop stores its values as they are; where the output is to get
// them mixed (scaled by the mix gain, added), they are rendered into a
// block on the stack first and mixed from there, by the bus's own passes.
// Those loops cost several times a mixing pass per frame.
void RunApart(RenderKernel &k, int n, RunFunction run) {
  if (k.mixGain == FIXED_ONE && !k.mixAdd) {
    run(k, n);
    return;
  }
  fixed block[2 * CHUNK];
  fixed *out = k.out;
  while (n > 0) {
    const int m = n < CHUNK ? n : CHUNK;
    k.out = block;
    run(k, m);
    if (k.mixGain != FIXED_ONE) BlockMath::Scale(block, 2 * m, k.mixGain);
    if (k.mixAdd)
      BlockMath::Add(out, block, 2 * m);
    else
      std::memcpy(out, block, sizeof(fixed) * 2 * static_cast<size_t>(m));
    out += 2 * m;
    n -= m;
  }
  k.out = out;
}

#ifdef ZINTOR_GATHER
template <int CH, bool SHAPE, bool SCALE, bool ADD>
void RunFused(RenderKernel &k, int n) {
  const int done = FusedBlocks<CH, SHAPE, SCALE, ADD>(k, n);
  if (done < n) RunApart(k, n - done, RunFrames<CH, true, SHAPE, RenderKernel::FILTER_OFF, false, INDEX_DIRECT>);
}

template <int CH, bool SHAPE>
RunFunction PickFusedMix(bool scale, bool add) {
  if (scale) return add ? RunFused<CH, SHAPE, true, true> : RunFused<CH, SHAPE, true, false>;
  return add ? RunFused<CH, SHAPE, false, true> : RunFused<CH, SHAPE, false, false>;
}

RunFunction PickFused(int channels, bool shape, bool scale, bool add) {
  if (channels == 2) return shape ? PickFusedMix<2, true>(scale, add) : PickFusedMix<2, false>(scale, add);
  return shape ? PickFusedMix<1, true>(scale, add) : PickFusedMix<1, false>(scale, add);
}
#endif

}  // namespace

RenderKernel::RenderKernel()
    : data(nullptr), channels(1), lastFrame(0), pos(0), inc(0), linear(true), filterKind(FILTER_OFF), filter(nullptr),
      feedback(false), subtract(false), amount(0), ring(nullptr), writePos(0), readPos(0), drive(FIXED_ONE),
      crushMask(-1), gain(0), panA(0), panB(0), downsampleKind(DS_NONE), startFrame(0), downsampleMask(-1),
      out(nullptr), mixGain(FIXED_ONE), mixAdd(false) {}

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

void RenderKernel::SetVectorCode(bool on) { vectorCodeOn = on; }

bool RenderKernel::UsesVectorCode() {
#ifdef ZINTOR_GATHER
  return haveAvx2 && vectorCodeOn;
#else
  return false;
#endif
}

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
  // The blocked forms use the 32-bit product, exact for gains in 0..unity.
  const bool unitGains = InUnitRange(gain) && InUnitRange(panA) && InUnitRange(panB) && InUnitRange(mixGain) &&
                         (!shape || InUnitRange(drive));
  RunFunction run = nullptr;
  bool apart = false;
#ifdef ZINTOR_GATHER
  // The vector pass takes the note gain below unity (every volume gives
  // that); pan, drive and the mix gain may be unity too.
  if (UsesVectorCode() && !feedback && kind == FILTER_OFF && linear && index == INDEX_DIRECT && unitGains &&
      gain < FIXED_ONE && inc > -VECTOR_STEP_LIMIT && inc < VECTOR_STEP_LIMIT)
    run = PickFused(channels, shape, mixGain != FIXED_ONE, mixAdd);
#endif
  if (run) {
  } else if (!feedback && (kind == FILTER_OFF || filter) && unitGains) {
    run = channels == 2 ? PickBlockedChannels<2>(linear, shape, kind, index)
                        : PickBlockedChannels<1>(linear, shape, kind, index);
  } else {
    run = channels == 2 ? PickChannels<2>(linear, shape, kind, feedback, index)
                        : PickChannels<1>(linear, shape, kind, feedback, index);
    apart = true;
  }
  // Runs stop at the end of the ring, so that the loop never tests for
  // the wrap.
  while (n > 0) {
    int m = RING_FRAMES - writePos;
    if (feedback && RING_FRAMES - readPos < m) m = RING_FRAMES - readPos;
    if (n < m) m = n;
    if (apart)
      RunApart(*this, m, run);
    else
      run(*this, m);
    n -= m;
  }
}
