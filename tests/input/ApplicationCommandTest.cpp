/*
 * Sends commands with an analogue value to the shared command dispatcher and checks what the
 * player and the project make of them. The fixture hands the dispatcher the sequencer's project
 * and installs a clock that tests set by hand. The project is taken away again after each test,
 * because the dispatcher outlives it.
 */
#include "input/ApplicationCommandDispatcher.h"
#include "input/InputCommands.h"

#include "InputFakes.h"
#include "engine/SequencerFixture.h"

#include <gtest/gtest.h>

namespace {

class ApplicationCommandTest : public SequencerTest {
protected:
  void SetUp() override {
    // Made once and never deleted, so the installed system stays valid after a test has ended.
    static FakeSystem *clock = new FakeSystem;
    System::Install(clock);
    clock_ = clock;
    SequencerTest::SetUp();
    dispatcher_->SetProject(project_);
  }
  void TearDown() override {
    // Detached first, so that the dispatcher holds no project while the base class tears down.
    dispatcher_->ClearProject();
    SequencerTest::TearDown();
  }
  ApplicationCommandDispatcher *dispatcher_ = ApplicationCommandDispatcher::GetInstance();
  FakeSystem *clock_ = nullptr;
};

TEST_F(ApplicationCommandTest, QueueAllStartsEveryChannelInLiveMode) {
  FillPhrase(0, 40);
  FillPhrase(1, 60);
  PlaceChain(0, 0, 0, 0);
  PlaceChain(0, 5, 1, 1);
  SetCursor(0, 0);

  // A release, or no project, does nothing.
  dispatcher_->Execute(CMD_QUEUE_ALL, 0.5f);
  dispatcher_->ClearProject();
  dispatcher_->Execute(CMD_QUEUE_ALL, 1.0f);
  EXPECT_FALSE(player_->IsRunning());
  EXPECT_EQ(player_->GetSequencerMode(), SM_SONG);

  dispatcher_->SetProject(project_);
  dispatcher_->Execute(CMD_QUEUE_ALL, 1.0f);
  EXPECT_TRUE(player_->IsRunning());
  EXPECT_EQ(player_->GetSequencerMode(), SM_LIVE);
  Tick();
  EXPECT_EQ(trace_.lines, (std::vector<std::string>{"1:0:40:01:1", "1:5:60:01:1"}));
}

TEST_F(ApplicationCommandTest, TempoTapSetsTheTempoFromThePresses) {
  const int before = project_->GetTempo();
  const struct {
    uint32_t time;
    float value;
  } taps[] = {{1000, 1.0f}, {1200, 0.0f}, {1300, 0.4f}, {1400, 1.0f}, {1800, 1.0f}};
  for (const auto &t : taps) {
    clock_->clock = t.time;
    dispatcher_->Execute(CMD_TEMPO_TAP, t.value);
  }
  // Three presses 400 ms apart: 150 BPM; the values at or below half
  // way were no taps.
  EXPECT_NE(before, 150);
  EXPECT_EQ(project_->GetTempo(), 150);

  // This tap comes 200 ms after the last one, a faster beat, but without a project the tempo must
  // stay.
  dispatcher_->ClearProject();
  clock_->clock = 2000;
  dispatcher_->Execute(CMD_TEMPO_TAP, 1.0f);
  EXPECT_EQ(project_->GetTempo(), 150);
}

}  // namespace
