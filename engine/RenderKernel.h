#pragma once

#include "engine/ChannelFilter.h"
#include "foundation/Fixed.h"

#include <cstdint>

// The per-frame part of the sample engine: renders a run of output frames
// during which nothing but the position changes (no loop end, no parameter
// update). The caller counts the frames to the next event and hands over
// the values fixed for the run; Run picks the loop variant that fits
// (channel count, interpolation, filter, feedback, and whether any read
// needs its index mapped or clamped) so that the loop itself carries no
// per-frame decisions. Integer-only; allocates nothing.
struct RenderKernel {
  static const int RING_FRAMES = 3500;

  // The _UNMIXED variants are chosen by Run itself for "filter type" 0.
  enum FilterKind {
    FILTER_OFF = 0,
    FILTER_PLAIN = 1,
    FILTER_SCREAM = 2,
    FILTER_PLAIN_UNMIXED = 3,
    FILTER_SCREAM_UNMIXED = 4
  };
  enum DownsampleKind { DS_NONE = 0, DS_NORMAL = 1, DS_LEGACY = 2 };

  // Sample data: frames [0, lastFrame], interleaved when stereo.
  const short *data;
  int channels;  // 1 or 2
  int64_t lastFrame;

  // Position as frame << 15 | fraction, and the signed increment per frame.
  int64_t pos;
  int32_t inc;

  bool linear;  // "linear" interpolation, else "none"
  int filterKind;
  ChannelFilter *filter;

  bool feedback;  // fbMode 1 or 2
  bool subtract;  // fbMode 2
  fixed amount;   // feedback amount: four times the feedback mix
  fixed (*ring)[2];
  int writePos;
  int readPos;

  fixed drive;  // crush drive, unity when off
  int32_t crushMask;
  fixed gain;  // note gain (volume)
  fixed panA;  // applied to the last source channel, gives the left value
  fixed panB;  // applied to the first source channel, gives the right value

  int downsampleKind;
  int64_t startFrame;
  int64_t downsampleMask;

  fixed *out;  // advances by two values per frame
  // What out receives of each value v the ring gets: fp_mul(v, mixGain)
  // (the bus volume the value would pass next; unity leaves it as it is),
  // stored, or added with wrap-around when mixAdd is set - the bus's sum,
  // done while the frame is still at hand.
  fixed mixGain;
  bool mixAdd;

  RenderKernel();

  // Renders n >= 1 frames and advances pos, out, writePos and readPos.
  void Run(int n);

  // The frame read for play frame f (downsampling, then clamped into the
  // sample) - what the general loop variant computes per frame.
  int64_t ReadFrame(int64_t f) const;

  // A loop that Run hands every run to instead of picking one of its own
  // variants; null (the default) for the kernel's. The engine's tests put
  // their frame-by-frame reference form of the loop here, so that the same
  // setups render through both and the first frame where they part can be
  // named. Set only while nothing renders.
  typedef void (*Loop)(RenderKernel &k, int n);
  static void SetLoop(Loop loop);

  // Where the processor has AVX2, the common runs (linear, unfiltered, no
  // feedback, direct reads) go through hand-written vector code; switched
  // off, they take the plain C++ blocks that every other processor runs.
  // Both give the same values; the tests switch between them to show it.
  // Set only while nothing renders.
  static void SetVectorCode(bool on);
  // True when the processor has AVX2 and the vector code is switched on.
  static bool UsesVectorCode();

private:
  static Loop loop_;
};
