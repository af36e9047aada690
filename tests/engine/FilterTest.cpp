// The channel filter's coefficients and its per-value recursion, by hand.

#include "engine/ChannelFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FilterTest, SetupComputesTheCoefficients) {
  const struct {
    fixed cut, res;
    int type;
    bool bassy;
    fixed cutCoef, resCoef, screamGain, typeMix;
  } cases[] = {
      // The playback-start values: fully open, no resonance.
      {0x8000, 0, 0, false, 32768, 0, 5000 * 32768, 0},
      // Squared cutoff; resonance 1 - (1 - res)^3 = 0.875; type / 256.
      {0x4000, 0x4000, 255, false, 8192, 28672, 100 * 16384 + 5000 * 16384, 32640},
      // The bassy curve 10^(0.6 + 3.1 cut): 4 at cut 0, 5011 at cut 1.0.
      {0, 0, 0, true, 4, 0, 100 * 32768, 0},
      {0x8000, 0, 0, true, 5011, 0, 5000 * 32768, 0},
  };
  for (const auto &c : cases) {
    ChannelFilter f;
    f.Setup(c.cut, c.res, c.type, c.bassy);
    EXPECT_EQ(f.cutCoef, c.cutCoef) << c.cut << (c.bassy ? " bassy" : "");
    EXPECT_EQ(f.resCoef, c.resCoef) << c.res;
    EXPECT_EQ(f.screamGain, c.screamGain) << c.cut;
    EXPECT_EQ(f.typeMix, c.typeMix) << c.type;
  }
}

TEST(FilterTest, TypeShareBypassesTheLowPassForOneValue) {
  ChannelFilter f;
  f.Setup(0x4000, 0, 128, false);  // cutCoef 8192, resCoef 0, typeMix 0.5
  // d = x = 500000; band = 500000 * 0.25; low = band + d, and d is taken
  // away again on the next value.
  EXPECT_EQ(f.Process<false>(1000000, 0), 625000);
  EXPECT_EQ(f.band[0], 125000);
  EXPECT_EQ(f.dryCarry[0], -500000);
  EXPECT_EQ(f.Process<false>(0, 0), 625000 - 156250 - 500000);
  // The other source channel has memories of its own.
  EXPECT_EQ(f.low[1], 0);
  EXPECT_EQ(f.Process<false>(1000000, 1), 625000);
}

TEST(FilterTest, ScreamClampsTheBandMemoryThenAmplifiesIt) {
  ChannelFilter f;
  f.Setup(0x4000, 0x4000, 0, false);  // screamGain 83558400, resCoef 28672
  f.band[0] = 40000;                  // above 1.0: taken as 2/3
  EXPECT_EQ(f.Process<true>(0, 0), 48743888);
  // The band memory is far above 1.0 now and is clamped again.
  EXPECT_EQ(f.Process<true>(0, 0), 85301804);
  EXPECT_EQ(f.band[0], 36557916);
}

TEST(FilterTest, ResetKeepsTheMemories) {
  ChannelFilter f;
  f.Setup(0x1000, 0x2000, 77, true);
  f.Process<false>(123456, 0);
  const fixed low = f.low[0];
  f.Reset();
  EXPECT_EQ(f.low[0], low);
  EXPECT_EQ(f.cutCoef, 32768);
  EXPECT_EQ(f.resCoef, 0);
  EXPECT_EQ(f.typeMix, 0);
  EXPECT_FALSE(f.lastBassy);
}

}  // namespace
