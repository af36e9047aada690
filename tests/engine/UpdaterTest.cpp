// The arpeggio, the active-updater list of a render state, and the order in
// which the engine applies the updaters.

#include "SampleInstrumentFixture.h"

#include "engine/Arp.h"
#include "engine/RenderState.h"

namespace {

TEST(UpdaterTest, ArpeggioCyclesThroughItsNibblesOnTableTicks) {
  const struct {
    unsigned short param;
    int last;
    std::vector<fixed> factors;  // after each table tick
  } cases[] = {
      {0x0000, 0, {32768, 32768, 32768}},                                     // never moves
      {0x1000, 1, {34716, 32768, 34716, 32768}},                              // +1, 0, +1, 0
      {0x0047, 4, {32768, 32768, 41285, 49096, 32768, 32768, 32768, 41285}},  // 0, 0, +4, +7, 0...
      {0x3700, 2, {38967, 49096, 32768, 38967}},                              // +3, +7, 0, +3
  };
  for (const auto &c : cases) {
    Arp arp;
    arp.Set(c.param);
    arp.Enable();
    EXPECT_EQ(arp.last, c.last) << std::hex << c.param;
    std::vector<fixed> factors;
    for (size_t i = 0; i < c.factors.size(); ++i) {
      arp.Trigger(false);  // parameter updates do not move it
      arp.Trigger(true);
      factors.push_back(arp.factor);
    }
    EXPECT_EQ(factors, c.factors) << std::hex << c.param;
  }
}

TEST(UpdaterTest, ArpeggioSetStartsAgainFromTheRoot) {
  Arp arp;
  arp.Set(0x3700);
  arp.Enable();
  arp.Trigger(true);
  arp.Set(0x3700);
  EXPECT_EQ(arp.position, 0);
  EXPECT_EQ(arp.factor, 32768);
  RenderParams rp;
  arp.Apply(rp);
  EXPECT_EQ(rp.speedFactor, 32768);
  arp.Disable();
  arp.Trigger(true);
  EXPECT_EQ(arp.factor, 32768);
}

TEST(UpdaterTest, ActiveListKeepsTheOrderOfEnabling) {
  RenderState rs;
  rs.Activate(&rs.pitchRamp);
  rs.Activate(&rs.volumeRamp);
  rs.Activate(&rs.arpeggio);
  rs.Activate(&rs.pitchRamp);  // already enabled: keeps its place
  ASSERT_EQ(rs.activeCount, 3);
  EXPECT_EQ(rs.activeUpdaters[0], &rs.pitchRamp);
  EXPECT_EQ(rs.activeUpdaters[1], &rs.volumeRamp);
  EXPECT_EQ(rs.activeUpdaters[2], &rs.arpeggio);
  rs.Deactivate(&rs.volumeRamp);
  ASSERT_EQ(rs.activeCount, 2);
  EXPECT_EQ(rs.activeUpdaters[1], &rs.arpeggio);
  EXPECT_FALSE(rs.volumeRamp.IsEnabled());
  rs.Activate(&rs.volumeRamp);  // enabled again: goes to the end
  EXPECT_EQ(rs.activeUpdaters[2], &rs.volumeRamp);
  rs.DeactivateAll();
  EXPECT_EQ(rs.activeCount, 0);
  for (I_SRPUpdater *u : rs.updaters) EXPECT_FALSE(u->IsEnabled());
}

class UpdaterOrderTest : public SampleEngineTest {};

TEST_F(UpdaterOrderTest, SpeedFactorsMultiplyInTheOrderTheyWereEnabled) {
  // Fine pitch +0.5 semitone (33728), pitch +3 semitones (38967) and an
  // arpeggio at +7 (49096): the rounded products depend on the order.
  const struct {
    std::vector<std::pair<const char *, unsigned short>> commands;
    fixed speed;
  } cases[] = {
      {{{"ARPG", 0x7000}, {"PFIN", 0x0040}, {"PTCH", 0x0003}}, 60094},
      {{{"PFIN", 0x0040}, {"PTCH", 0x0003}, {"ARPG", 0x7000}}, 60095},
  };
  for (const auto &c : cases) {
    MemorySource src(MemorySource::Constant(4000, 1000));
    auto inst = Make(src);
    ASSERT_TRUE(inst->Start(0, 60));
    for (const auto &cmd : c.commands) inst->ProcessCommand(0, Cmd(cmd.first), cmd.second);
    RenderFrames(*inst, 0, 100, true);
    EXPECT_EQ(inst->GetRenderState(0).speed, c.speed) << c.commands[0].first;
  }
}

TEST_F(UpdaterOrderTest, TableTickAppliesBeforeTheFirstParameterUpdate) {
  // On a table tick the arpeggio moves first; the ramps move at frame 0.
  // A volume jump is in the gain from frame 0 on, but the pan jump reaches
  // the pan factors only on the next call.
  MemorySource src(MemorySource::Constant(4000, 1000));
  auto inst = Make(src);
  ASSERT_TRUE(inst->Start(0, 60));
  inst->ProcessCommand(0, Cmd("VOLM"), 0x0040);
  inst->ProcessCommand(0, Cmd("PAN "), 0x0000);
  std::vector<fixed> b = RenderFrames(*inst, 0, 2, true);
  // volume 64: G = 8192; pan still 127.
  EXPECT_EQ(Lefts(b)[0], static_cast<fixed>((8192000LL * 23170 + 16384) >> 15));
  b = RenderFrames(*inst, 0, 2, true);
  EXPECT_EQ(Lefts(b)[0], 0);
  EXPECT_EQ(Rights(b)[0], 8192000);
}

}  // namespace
