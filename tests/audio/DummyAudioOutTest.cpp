#include "AudioTestSupport.h"

#include "audio/DummyAudioOut.h"
#include "engine/SyncMaster.h"
#include "platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace {

// Counts the buffer requests of the silent output and renders each, as the
// mixer service does.
struct DummyRig {
  explicit DummyRig(bool threaded) : out(threaded), renderer(out) {
    InstallHeadlessPlatform();
    SyncMaster::GetInstance()->SetTempo(120);
    out.Insert(&source);
    out.AddObserver(&renderer);
  }
  DummyAudioOut out;
  PatternModule source{0x8000};
  Renderer renderer;
};

// Stop must return however early it comes, even before the render thread
// has begun to run.
TEST(DummyAudioOutTest, StopRightAfterStartAlwaysReturnsAndNothingRendersAfterIt) {
  DummyRig rig(true);
  ASSERT_TRUE(rig.out.Init());
  for (int run = 0; run < 50; ++run) {
    ASSERT_TRUE(rig.out.Start());
    rig.out.Stop();
  }
  ASSERT_TRUE(rig.out.Start());
  EXPECT_TRUE(WaitUntil([&] { return rig.renderer.cycles >= 3; }));
  rig.out.Stop();
  const int cycles = rig.renderer.cycles;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(cycles, rig.renderer.cycles);
  rig.out.Close();
}

TEST(DummyAudioOutTest, WithoutTheThreadEachStepIsOneCycleOnTheCallingThread) {
  DummyRig rig(false);
  ASSERT_TRUE(rig.out.Init());
  const int threads = ThreadCount();
  ASSERT_TRUE(rig.out.Start());
  EXPECT_EQ(threads, ThreadCount());
  EXPECT_EQ(0, rig.renderer.cycles);
  for (int i = 0; i < 3; ++i) rig.out.Step();
  EXPECT_EQ(3, rig.renderer.cycles);
  EXPECT_EQ(3, rig.source.calls);
  rig.out.Stop();
  rig.out.Close();
}

}  // namespace
