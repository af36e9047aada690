#include "engine/SyncMaster.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncMasterTest, TickLengthFollowsTheTempo) {
  struct Case {
    int bpm;
    int ratio;
    float perTick;
    float perTableTick;
  };
  // 120 bpm is exactly 918.75 frames; the others are what the five
  // single-precision steps give (2.5 * 44100 / bpm, rounded at each step).
  const Case cases[] = {
      {120, 1, 918.75f, 918.75f},
      {120, 2, 918.75f, 1837.5f},
      {138, 1, 798.91302490234375f, 798.91302490234375f},
      {60, 3, 1837.5f, 5512.5f},
  };
  SyncMaster *sync = SyncMaster::GetInstance();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bpm);
    sync->SetTableRatio(c.ratio);
    sync->SetTempo(c.bpm);
    EXPECT_EQ(c.perTick, sync->GetSamplesPerTick());
    EXPECT_EQ(c.perTableTick, sync->GetSamplesPerTableTick());
    EXPECT_EQ(c.bpm, sync->GetTempo());
  }
  // A tempo of 0 would divide by zero: refused, the lengths stay.
  sync->SetTempo(0);
  EXPECT_EQ(60, sync->GetTempo());
  EXPECT_EQ(1837.5f, sync->GetSamplesPerTick());
  sync->SetTableRatio(1);
}

// The rate the mixer hands over replaces 44100 at once, at the tempo in
// force; a rate of 0 (no audio system) goes back to 44100.
TEST(SyncMasterTest, AHandedOverSampleRateRescalesTheTick) {
  SyncMaster *sync = SyncMaster::GetInstance();
  sync->SetTableRatio(2);
  sync->SetTempo(120);
  sync->SetSampleRate(22050);
  EXPECT_EQ(459.375f, sync->GetSamplesPerTick());
  EXPECT_EQ(918.75f, sync->GetSamplesPerTableTick());
  EXPECT_EQ(120, sync->GetTempo());
  sync->SetTempo(60);
  EXPECT_EQ(918.75f, sync->GetSamplesPerTick());
  sync->SetSampleRate(0);
  EXPECT_EQ(1837.5f, sync->GetSamplesPerTick());
  sync->SetTableRatio(1);
  sync->SetTempo(120);
}

TEST(SyncMasterTest, TicksGroupInSixesAndTableTicksFollowTheRatio) {
  SyncMaster *sync = SyncMaster::GetInstance();
  sync->SetTableRatio(2);
  sync->Reset();
  std::string tableTicks, firstTicks;
  for (int i = 0; i < 13; ++i) {
    tableTicks += sync->IsTableTick() ? 'T' : '.';
    firstTicks += sync->IsFirstTick() ? 'F' : '.';
    sync->NextTick();
  }
  // The group of six restarts the ratio count: 0, 2, 4 within each group.
  EXPECT_EQ("T.T.T.T.T.T.T", tableTicks);
  EXPECT_EQ("F.....F.....F", firstTicks);
  EXPECT_EQ(2, sync->GetTickGroupCount());
  EXPECT_EQ(1, sync->GetTick());

  sync->SetTableRatio(0);  // hand-edited file: taken as 1
  EXPECT_EQ(1, sync->GetTableRatio());
  sync->Reset();
  EXPECT_EQ(0, sync->GetTick());
  EXPECT_EQ(0, sync->GetTickGroupCount());
}

}  // namespace
