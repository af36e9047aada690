#pragma once

#include "foundation/Fixed.h"
#include "foundation/SafeArith.h"

#include <climits>

// The resonant filter of one song channel, shared by every sample instrument
// that plays on that channel. Its memories (one per source channel) start
// at 0 and are cleared only when a project opens or closes, so a new note on
// the channel inherits whatever the previous one left in them; the
// coefficients follow the cutoff, resonance, type and mode each Render asks
// for.
//
// Audio thread only (and the bank's playback-start reset, which runs under
// the mixer lock).
struct ChannelFilter {
  fixed low[2];
  fixed band[2];
  fixed dryCarry[2];
  fixed lastCut;  // the cutoff cutCoef was computed for
  fixed lastRes;  // the resonance resCoef was computed for
  fixed cutCoef;
  fixed resCoef;
  fixed screamGain;
  fixed typeMix;
  bool lastBassy;  // the curve cutCoef was computed with

  ChannelFilter();

  // Recomputes the coefficients that depend on what changed. cut and res
  // are fixed 0..1, type 0..255.
  void Setup(fixed cut, fixed res, int type, bool bassy);

  // Playback start: cutoff 1.0, resonance 0, type 0, not bassy. The
  // memories stay.
  void Reset() { Setup(FIXED_ONE, 0, 0, false); }

  // Back to the state at program start (memories cleared, no coefficient
  // computed yet).
  void Clear();

  // Filters one value with the memories of source channel c. All products
  // rounded; sums wrap. MIXED false is for typeMix 0, where the two type
  // products are exactly 0 and v.
  template <bool SCREAM, bool MIXED = true>
  inline fixed Process(fixed v, int c) {
    return Step<SCREAM, MIXED>(v, low[c], band[c], dryCarry[c], typeMix, resCoef, cutCoef, screamGain);
  }

  // Process on memories and coefficients held elsewhere: the frame loop
  // keeps them in locals for a run, so that the recursion from one frame to
  // the next stays in registers.
  template <bool SCREAM, bool MIXED = true>
  static inline fixed Step(fixed v, fixed &low, fixed &band, fixed &dryCarry, fixed typeMix, fixed resCoef,
                           fixed cutCoef, fixed screamGain) {
    const fixed d = MIXED ? fp_mul(v, typeMix) : 0;
    const fixed x = MIXED ? fp_mul(v, WrapSub(FIXED_ONE, typeMix)) : v;
    fixed a = low;
    fixed b = band;
    if (SCREAM) {
      if (b < -32768)
        b = -21846;
      else if (b > 32768)
        b = 21846;
      b = fp_mul(b, screamGain);
      band = b;
    }
    fixed nb = WrapAdd(fp_mul(b, resCoef), fp_mul(WrapSub(x, a), cutCoef));
    band = nb;
    fixed l = WrapAdd(WrapAdd(WrapAdd(a, nb), dryCarry), d);
    low = l;
    dryCarry = WrapNeg(d);
    return l;
  }
};
