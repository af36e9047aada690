// The sample instrument as the model sees it: its parameters as the save
// file names them, and the rules by which a chosen sample takes effect.

#include "SampleInstrumentFixture.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"

#include "foundation/Observable.h"
#include "foundation/Path.h"
#include "foundation/WatchedVariable.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"

#include <cstring>
#include <string>

namespace {

struct Counter : public I_Observer {
  int calls = 0;
  void Update(Observable &, void *) override { calls++; }
};

TEST(SampleInstrumentTest, ParametersInContainerOrderWithTheirIdsAndDefaults) {
  const struct {
    const char *name;
    const char *id;
    const char *value;  // GetString of the default
  } expected[] = {
      {"sample", "SMPL", nullptr},
      {"volume", "VOLM", "128"},
      {"interpol", "INTP", "linear"},
      {"crush", "CRSH", "16"},
      {"crushdrive", "CRSV", "255"},
      {"downsample", "DSPL", "0"},
      {"root note", "ROOT", "60"},
      {"fine tune", "FNTN", "127"},
      {"pan", "PAN_", "127"},
      {"filter cut", "FCUT", "255"},
      {"filter res", "FRES", "0"},
      {"filter type", "FMIX", "0"},
      {"filter mode", "FIMO", "original"},
      {"start", "STRT", "0"},
      {"loopmode", "LMOD", "none"},
      {"loopstart", "LSTA", "0"},
      {"end", "END_", "0"},
      {"table", "TABL", "-1"},
      {"table automation", "TBLA", "false"},
      {"feedback tune", "FBTU", "176"},
      {"feedback mix", "FBMX", "0"},
  };
  SampleInstrument inst;
  I_Iterator<Variable> *it = inst.GetIterator();
  size_t i = 0;
  for (it->Begin(); !it->IsDone(); it->Next(), ++i) {
    ASSERT_LT(i, sizeof(expected) / sizeof(expected[0]));
    Variable *v = it->CurrentItem();
    EXPECT_STREQ(v->GetName(), expected[i].name);
    EXPECT_EQ(v->GetID(), Cmd(expected[i].id)) << expected[i].name;
    if (expected[i].value) {
      EXPECT_STREQ(v->GetString(), expected[i].value) << expected[i].name;
    }
  }
  delete it;
  EXPECT_EQ(i, sizeof(expected) / sizeof(expected[0]));
  EXPECT_EQ(inst.FindVariable("sample")->GetInt(), -1);
  EXPECT_TRUE(inst.IsEmpty());
  EXPECT_FALSE(inst.IsInitialized());
  EXPECT_EQ(inst.GetType(), IT_SAMPLE);
  EXPECT_EQ(inst.GetTable(), -1);
  EXPECT_FALSE(inst.GetTableAutomation());

  // The list parameters read back every entry they write.
  const struct {
    const char *name;
    std::vector<const char *> entries;
  } lists[] = {{"interpol", {"linear", "none"}},
               {"filter mode", {"original", "bassy", "scream"}},
               {"loopmode", {"none", "loop", "oscillator", "looper sync"}}};
  for (const auto &l : lists) {
    Variable *v = inst.FindVariable(l.name);
    for (size_t e = 0; e < l.entries.size(); ++e) {
      v->SetString(l.entries[e], false);
      EXPECT_EQ(v->GetInt(), static_cast<int>(e)) << l.entries[e];
      EXPECT_STREQ(v->GetString(), l.entries[e]);
    }
  }
}

TEST(SampleInstrumentTest, PurgeRestoresDefaultsWithoutTellingAnyone) {
  SampleInstrument inst;
  Counter end;
  static_cast<WatchedVariable *>(inst.FindVariable("end"))->AddObserver(end);
  inst.FindVariable("end")->SetInt(77, false);
  inst.FindVariable("volume")->SetInt(3, false);
  inst.FindVariable("filter mode")->SetInt(2, false);
  inst.Purge();
  EXPECT_EQ(inst.FindVariable("end")->GetInt(), 0);
  EXPECT_EQ(inst.FindVariable("volume")->GetInt(), 128);
  EXPECT_EQ(inst.FindVariable("filter mode")->GetInt(), 0);
  EXPECT_EQ(end.calls, 0);
  static_cast<WatchedVariable *>(inst.FindVariable("end"))->RemoveObserver(end);
}

TEST(SampleInstrumentTest, TableStateIsKeptAndClearedByInitAndOnStart) {
  SampleInstrument inst;
  TableSaveState s;
  s.Clear();
  s.hopCount[3][1] = 9;
  s.position[2] = 11;
  inst.SetTableState(s);
  TableSaveState out;
  inst.GetTableState(out);
  EXPECT_EQ(out.hopCount[3][1], 9);
  EXPECT_EQ(out.position[2], 11);
  inst.OnStart();
  inst.GetTableState(out);
  EXPECT_EQ(out.position[2], 0);
  inst.SetTableState(s);
  inst.Init();
  inst.GetTableState(out);
  EXPECT_EQ(out.hopCount[3][1], 0);
}

class SampleInstrumentPoolTest : public SampleEngineTest {
protected:
  void SetUp() override {
    SampleEngineTest::SetUp();
    InstallHeadlessPlatform();
    pool = SamplePool::GetInstance();
    ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(16, 1, 100)).WriteTo(dir.File("a.wav")));
    ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(8, 1, 100)).WriteTo(dir.File("b.wav")));
    ASSERT_TRUE(pool->LoadSample(Path(dir.File("a.wav"))));
    ASSERT_TRUE(pool->LoadSample(Path(dir.File("b.wav"))));
  }
  void TearDown() override {
    WatchedVariable::Enable();
    ProjectSession::ResetProcessState();
  }

  TempDir dir;
  SamplePool *pool = nullptr;
};

TEST_F(SampleInstrumentPoolTest, ChoosingASampleResetsItsPointsAndTellsObservers) {
  SampleInstrument inst;
  Counter observer;
  inst.AddObserver(observer);
  Set(inst, "start", 5);
  Set(inst, "sample", 0);
  EXPECT_EQ(inst.GetSource(), pool->GetSource(0));
  EXPECT_TRUE(inst.IsInitialized());
  EXPECT_FALSE(inst.IsEmpty());
  EXPECT_STREQ(inst.GetName(), "a.wav");
  EXPECT_EQ(inst.FindVariable("end")->GetInt(), 16);
  EXPECT_EQ(inst.FindVariable("loopstart")->GetInt(), 0);
  EXPECT_EQ(inst.FindVariable("start")->GetInt(), 0);
  EXPECT_EQ(observer.calls, 1);
  Set(inst, "sample", -1);
  EXPECT_EQ(inst.GetSource(), nullptr);
  EXPECT_EQ(inst.FindVariable("end")->GetInt(), 0);
  EXPECT_STREQ(inst.GetName(), "");
  inst.RemoveObserver(observer);
}

TEST_F(SampleInstrumentPoolTest, SampleChosenWhilePlayingWaitsForTheNextStart) {
  SampleInstrument inst;
  Set(inst, "sample", 0);
  ASSERT_TRUE(inst.Start(0, 60));
  Counter observer;
  inst.AddObserver(observer);
  Set(inst, "sample", 1);
  // Nothing is swapped under the playing note.
  EXPECT_EQ(inst.GetSource(), pool->GetSource(0));
  EXPECT_EQ(inst.FindVariable("end")->GetInt(), 16);
  EXPECT_EQ(observer.calls, 0);
  ASSERT_TRUE(inst.Start(0, 60));
  EXPECT_EQ(inst.GetSource(), pool->GetSource(1));
  EXPECT_EQ(inst.FindVariable("end")->GetInt(), 8);
  EXPECT_EQ(inst.GetRenderState(0).loopEnd, 8);
  // Once stopped, a new choice takes effect at once.
  inst.Stop(0);
  Set(inst, "sample", 0);
  EXPECT_EQ(inst.GetSource(), pool->GetSource(0));
  EXPECT_EQ(observer.calls, 1);
  inst.RemoveObserver(observer);
}

TEST_F(SampleInstrumentPoolTest, ANewSampleEndsTheNotesStillPlayingTheOldOne) {
  // Stopped on one channel, the instrument is no longer running although
  // it still sounds on another: a new choice takes effect at once, and the
  // pool may then delete the old sample. The other channel stops with it.
  SampleInstrument inst;
  Set(inst, "sample", 0);
  ASSERT_TRUE(inst.Start(0, 60));
  ASSERT_TRUE(inst.Start(1, 60));
  inst.Stop(0);
  Set(inst, "sample", 1);
  ASSERT_EQ(inst.GetSource(), pool->GetSource(1));
  pool->PurgeSample(0);
  bool ok = true;
  RenderFrames(inst, 1, 4, true, &ok);
  EXPECT_FALSE(ok);
  // Choosing again the sample that plays cuts nothing.
  ASSERT_TRUE(inst.Start(2, 60));
  inst.Stop(2);
  Set(inst, "sample", 0);  // the former sample 1, renumbered by the purge
  ASSERT_EQ(inst.GetSource(), pool->GetSource(0));
  RenderFrames(inst, 2, 4, true, &ok);
  EXPECT_TRUE(ok);
}

TEST_F(SampleInstrumentPoolTest, InitAfterALoadOnlyFetchesTheSource) {
  // What loading does: the values arrive from the file, then the bank is
  // prepared with notifications off.
  SampleInstrument inst;
  WatchedVariable::Disable();
  Set(inst, "sample", 1);
  Set(inst, "start", 3);
  Set(inst, "loopstart", 4);
  Set(inst, "end", 6);
  EXPECT_TRUE(inst.Init());
  WatchedVariable::Enable();
  EXPECT_EQ(inst.GetSource(), pool->GetSource(1));
  EXPECT_EQ(inst.FindVariable("start")->GetInt(), 3);
  EXPECT_EQ(inst.FindVariable("loopstart")->GetInt(), 4);
  EXPECT_EQ(inst.FindVariable("end")->GetInt(), 6);
  ASSERT_TRUE(inst.Start(0, 60));
  EXPECT_EQ(inst.GetRenderState(0).loopEnd, 6);
}

TEST_F(SampleInstrumentPoolTest, PurgeLetsGoOfTheSampleItPlayed) {
  // Purged instruments' samples may be deleted from the pool next: the
  // instrument must not keep playing or reading them.
  SampleInstrument inst;
  Set(inst, "sample", 1);
  ASSERT_TRUE(inst.Start(0, 60));
  inst.Stop(0);
  inst.Purge();
  EXPECT_TRUE(inst.IsEmpty());
  EXPECT_FALSE(inst.IsInitialized());
  pool->PurgeSample(1);
  EXPECT_FALSE(inst.Start(0, 60));
  std::vector<fixed> b(8);
  EXPECT_FALSE(inst.Render(0, b.data(), 4, true));
}

TEST_F(SampleInstrumentPoolTest, WithoutASourceNothingSounds) {
  SampleInstrument inst;
  EXPECT_FALSE(inst.Start(0, 60));
  EXPECT_TRUE(inst.IsRunning());
  inst.ProcessCommand(0, Cmd("CRSH"), 0x0404);
  EXPECT_EQ(inst.GetRenderState(0).crushBits, 16);
  std::vector<fixed> b = RenderFrames(inst, 0, 4, true);
  for (fixed x : b) EXPECT_EQ(x, 0x5A5A5A5A);
  // Out-of-range channels are refused, not indexed.
  EXPECT_FALSE(inst.Start(8, 60));
  EXPECT_FALSE(inst.Render(-1, b.data(), 4, true));
}

TEST_F(SampleInstrumentPoolTest, AFirstSampleChosenWhileRunningPlaysAtTheNextStart) {
  // The instrument has never had a sample: the choice made while it runs
  // is held back, and the next Start (on the audio thread) still has
  // everything it needs to play it.
  SampleInstrument inst;
  EXPECT_FALSE(inst.Start(0, 60));
  Set(inst, "sample", 1);
  EXPECT_EQ(inst.GetSource(), nullptr);
  ASSERT_TRUE(inst.Start(3, 60));
  EXPECT_EQ(inst.GetSource(), pool->GetSource(1));
  EXPECT_EQ(inst.GetRenderState(3).loopEnd, 8);
  bool ok = false;
  RenderFrames(inst, 3, 4, true, &ok);
  EXPECT_TRUE(ok);
}

TEST_F(SampleInstrumentPoolTest, PlaybackStartResetsEveryChannelFilterButItsMemories) {
  SampleInstrument inst;
  Set(inst, "sample", 0);
  Set(inst, "filter cut", 10);
  Set(inst, "filter mode", SampleInstrument::FILTER_BASSY);
  for (int ch = 0; ch < SONG_CHANNEL_COUNT; ++ch) {
    ASSERT_TRUE(inst.Start(ch, 60));
    RenderFrames(inst, ch, 4);
  }
  const fixed low = SampleEngineState::Get().Filter(5).low[0];
  ASSERT_NE(low, 0);
  SampleEngineState::Get().ResetFilters();
  for (int ch = 0; ch < SONG_CHANNEL_COUNT; ++ch) {
    EXPECT_EQ(SampleEngineState::Get().Filter(ch).cutCoef, 32768) << ch;
    EXPECT_FALSE(SampleEngineState::Get().Filter(ch).lastBassy);
  }
  EXPECT_EQ(SampleEngineState::Get().Filter(5).low[0], low);
}

}  // namespace
