// The linear and exponential ramps: Set conversions, update steps and
// clamping, and what each one applies.

#include "engine/LinSpeedRamp.h"
#include "engine/LogSpeedRamp.h"
#include "engine/Panner.h"
#include "engine/ParamRamps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects current after each of count ordinary ticks. The ramp is taken by reference and keeps
// its progress, so a second call would continue where the first ended.
template <class R>
std::vector<int32_t> Updates(R &ramp, int count) {
  std::vector<int32_t> v;
  for (int i = 0; i < count; ++i) {
    ramp.Trigger(false);
    v.push_back(ramp.current);
  }
  return v;
}

// Which RenderParams field each linear ramp moves, and how: the additive
// ones add current, the pitch ramp multiplies the speed factor.
template <class R>
fixed Applied(const RenderParams &rp);
// The primary template has no body, so a type added to LinearRamps needs its own specialization
// here, or the typed test that calls Applied will not link.
template <>
fixed Applied<VolumeRamp>(const RenderParams &rp) {
  return rp.volumeDelta;
}
template <>
fixed Applied<Panner>(const RenderParams &rp) {
  return rp.panDelta;
}
template <>
fixed Applied<FCRamp>(const RenderParams &rp) {
  return rp.cutDelta;
}
template <>
fixed Applied<FRRamp>(const RenderParams &rp) {
  return rp.resDelta;
}
template <>
fixed Applied<FBMixRamp>(const RenderParams &rp) {
  return rp.fbMixDelta;
}
template <>
fixed Applied<FBTunRamp>(const RenderParams &rp) {
  return rp.fbTuneDelta;
}
template <>
fixed Applied<LinSpeedRamp>(const RenderParams &rp) {
  return rp.speedFactor;
}

// Holds no state: each typed case builds its own TypeParam, so nothing carries over between ramps.
template <class R>
class LinearRampTest : public ::testing::Test {};
typedef ::testing::Types<VolumeRamp, Panner, FCRamp, FRRamp, FBMixRamp, FBTunRamp, LinSpeedRamp> LinearRamps;
// The ramps are instances of one template: name the cases after the ramps.
struct RampName {
  // GoogleTest calls this with the type's index, which is ignored here. It is only declared, so
  // each type in the list needs a specialization below.
  template <class R>
  static std::string GetName(int);
};
template <>
std::string RampName::GetName<VolumeRamp>(int) {
  return "VolumeRamp";
}
template <>
std::string RampName::GetName<Panner>(int) {
  return "Panner";
}
template <>
std::string RampName::GetName<FCRamp>(int) {
  return "FCRamp";
}
template <>
std::string RampName::GetName<FRRamp>(int) {
  return "FRRamp";
}
template <>
std::string RampName::GetName<FBMixRamp>(int) {
  return "FBMixRamp";
}
template <>
std::string RampName::GetName<FBTunRamp>(int) {
  return "FBTunRamp";
}
template <>
std::string RampName::GetName<LinSpeedRamp>(int) {
  return "LinSpeedRamp";
}
TYPED_TEST_SUITE(LinearRampTest, LinearRamps, RampName);

TYPED_TEST(LinearRampTest, StepsTowardsTheTargetAndLandsOnIt) {
  // Values are fixed point with 32768 as 1.0. A step of 0.3 becomes 9830 (9830.4 truncated); three
  // steps reach 29490, and the fourth would give 39320, so it is clamped to 32768. The step is
  // given as a positive size even when the target lies below current.
  const struct {
    float target, step, current;
    std::vector<int32_t> updates;
  } cases[] = {
      {1.0f, 0.0f, 0.0f, {32768, 32768}},                      // step 0: there at once
      {1.0f, 0.3f, 0.0f, {9830, 19660, 29490, 32768, 32768}},  // the last step is cut short
      {0.0f, 0.3f, 1.0f, {22938, 13108, 3278, 0, 0}},
      {0.5f, 0.3f, 0.5f, {16384, 16384}},            // at the target: never moves
      {-64.0f, 0.4353741f, 0.0f, {-14266, -28532}},  // truncation towards zero
  };
  for (const auto &c : cases) {
    TypeParam ramp;
    ramp.Set(c.target, c.step, c.current);
    ramp.Enable();
    // The length of the expected list sets the number of ticks. The repeated value at the end of a
    // row shows that the ramp stays on its target.
    EXPECT_EQ(Updates(ramp, static_cast<int>(c.updates.size())), c.updates) << c.target << " " << c.step;
  }
}

TYPED_TEST(LinearRampTest, TableTicksAndDisabledRampsChangeNothing) {
  TypeParam ramp;
  ramp.Set(1.0f, 0.25f, 0.0f);
  EXPECT_EQ(ramp.target, 32768);
  EXPECT_EQ(ramp.step, 8192);
  ramp.Trigger(false);
  EXPECT_EQ(ramp.current, 0);  // not enabled
  RenderParams untouched;
  ramp.Apply(untouched);
  // Compared with a default RenderParams rather than zero, because the speed factor is multiplied
  // and its neutral value is not 0.
  EXPECT_EQ(Applied<TypeParam>(untouched), Applied<TypeParam>(RenderParams()));

  ramp.Enable();
  // A table tick leaves even an enabled ramp where it is; the ordinary tick after it makes the
  // first step, 0 + 8192.
  ramp.Trigger(true);
  EXPECT_EQ(ramp.current, 0);
  ramp.Trigger(false);
  EXPECT_EQ(ramp.current, 8192);
  EXPECT_FLOAT_EQ(ramp.GetValue(), 0.25f);
}

// Each ramp starts with current equal to its target, so Apply has a value to deliver without any
// Trigger. The six additive ramps use different values, so a ramp writing to another's field would
// show up.
TEST(RampTest, EachLinearRampAppliesToItsOwnField) {
  VolumeRamp volume;
  Panner pan;
  FCRamp cut;
  FRRamp res;
  FBMixRamp mix;
  FBTunRamp tune;
  LinSpeedRamp pitch;
  I_SRPUpdater *all[] = {&volume, &pan, &cut, &res, &mix, &tune, &pitch};
  volume.Set(1.0f, 0.0f, 1.0f);
  pan.Set(2.0f, 0.0f, 2.0f);
  cut.Set(3.0f, 0.0f, 3.0f);
  res.Set(4.0f, 0.0f, 4.0f);
  mix.Set(5.0f, 0.0f, 5.0f);
  tune.Set(6.0f, 0.0f, 6.0f);
  pitch.Set(1.5f, 0.0f, 1.5f);
  RenderParams rp;
  for (I_SRPUpdater *u : all) {
    u->Enable();
    u->Apply(rp);
  }
  EXPECT_EQ(rp.volumeDelta, 1 * 32768);
  EXPECT_EQ(rp.panDelta, 2 * 32768);
  EXPECT_EQ(rp.cutDelta, 3 * 32768);
  EXPECT_EQ(rp.resDelta, 4 * 32768);
  EXPECT_EQ(rp.fbMixDelta, 5 * 32768);
  EXPECT_EQ(rp.fbTuneDelta, 6 * 32768);
  // 1.5 times the neutral factor 32768.
  EXPECT_EQ(rp.speedFactor, 49152);
  // The additive ones add up.
  volume.Apply(rp);
  EXPECT_EQ(rp.volumeDelta, 2 * 32768);
}

TEST(RampTest, LogRampFallsByTheReciprocalRatioAndStopsAtItsTarget) {
  LogSpeedRamp ramp;
  // The arguments are target, ratio per tick and starting value. Because the target is below the
  // start, the ratio is stored as its reciprocal, and every tick can multiply.
  ramp.Set(1.0f, 1.5f, 2.0f);
  EXPECT_EQ(ramp.step, 21845);  // int(32768 / 1.5)
  EXPECT_EQ(ramp.current, 65536);
  ramp.Enable();
  // 65536 * 21845 / 32768 gives 43690. The next product would be about 29126, below the target, so
  // current is set to 32768 and stays there.
  EXPECT_EQ(Updates(ramp, 3), (std::vector<int32_t>{43690, 32768, 32768}));
}

TEST(RampTest, LogRampRiseClampsItsOvershootAndStops) {
  LogSpeedRamp ramp;
  ramp.Set(2.0f, 1.5f, 1.0f);
  EXPECT_EQ(ramp.step, 49152);
  ramp.Enable();
  // A rising ramp keeps the ratio as it is: 32768 becomes 49152, then 73728 would pass the target
  // and is cut to 65536.
  EXPECT_EQ(Updates(ramp, 3), (std::vector<int32_t>{49152, 65536, 65536}));
  // Reaching the target clears the step.
  EXPECT_EQ(ramp.step, 0);

  LogSpeedRamp jump;
  // A ratio of 0 means a jump to the target, but only on an ordinary tick: the table tick below
  // leaves current at 1.0.
  jump.Set(1.5f, 0.0f, 1.0f);
  jump.Enable();
  jump.Trigger(true);
  EXPECT_EQ(jump.current, 32768);
  EXPECT_EQ(Updates(jump, 1), (std::vector<int32_t>{49152}));

  RenderParams rp;
  jump.Apply(rp);
  EXPECT_EQ(rp.speedFactor, 49152);
  jump.Apply(rp);
  // 49152 * 49152 / 32768 is 73728, or 1.5 * 1.5 = 2.25; adding would have given another value.
  EXPECT_EQ(rp.speedFactor, 73728);  // a product, not a sum
}

}  // namespace
