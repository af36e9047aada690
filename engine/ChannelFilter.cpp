#include "engine/ChannelFilter.h"

#include <cmath>

ChannelFilter::ChannelFilter() { Clear(); }

void ChannelFilter::Clear() {
  for (int c = 0; c < 2; ++c) {
    low[c] = 0;
    band[c] = 0;
    dryCarry[c] = 0;
  }
  // No cutoff or resonance can equal these, so the first Setup computes
  // both coefficients.
  lastCut = INT_MIN;
  lastRes = INT_MIN;
  cutCoef = 0;
  resCoef = 0;
  screamGain = 0;
  typeMix = 0;
  lastBassy = false;
}

void ChannelFilter::Setup(fixed cut, fixed res, int type, bool bassy) {
  // 100.0 at cut 0 up to 5000.0 at cut 1.0; the sum wraps like the rest.
  screamGain = WrapAdd(static_cast<fixed>(100u * static_cast<uint32_t>(WrapSub(FIXED_ONE, cut))),
                       static_cast<fixed>(5000u * static_cast<uint32_t>(cut)));
  typeMix = static_cast<fixed>(static_cast<uint32_t>(type) * 128u);
  if (cut != lastCut || bassy != lastBassy) {
    lastCut = cut;
    lastBassy = bassy;
    if (bassy) {
      // 10^(0.6 + 3.1 cut), rounded to an integer: 4 at cut 0, 5011 at 1.0.
      float e = static_cast<float>(fp_mul(cut, 101580) + 19660) / 32768.0f;
      float p = static_cast<float>(std::pow(10.0, static_cast<double>(e)));
      int64_t scaled = TruncToInt(p * 32768.0f);
      cutCoef = static_cast<fixed>((scaled + 16384) >> 15);
    } else {
      cutCoef = fp_mul(cut, cut);
    }
  }
  if (res != lastRes) {
    lastRes = res;
    fixed i = WrapSub(FIXED_ONE, res);
    fixed q = fp_mul(i, i);
    resCoef = WrapSub(FIXED_ONE, fp_mul(i, q));
  }
}
