// The audio buffers a starved device did not get: counted per playback,
// logged once when the playback stops.
#include "audio/Audio.h"
#include "audio/DummyAudioOut.h"
#include "audio/MixerService.h"
#include "engine/player/Player.h"
#include "foundation/Path.h"
#include "model/Project.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

namespace {

// An output whose device starves as the test says.
class StarvedOut : public DummyAudioOut {
public:
  StarvedOut() : DummyAudioOut(false) {}
  unsigned GetDroppedBuffers() override { return dropped; }
  unsigned dropped = 0;
};

class StarvedAudio : public Audio {
public:
  explicit StarvedAudio(StarvedOut *out) { Insert(out); }
  void Init() override {}
  void Close() override {}
};

class PlayerDroppedBuffersTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    Path::SetAlias("project", dir.Path().c_str());
    ProjectSession::ResetProcessState();
    MixerService::GetInstance()->SetRenderMode(MSM_AUDIO);
    Audio::Install(&audio);
    context = new ViewContext(new Project());
    ASSERT_TRUE(player->Init(context->project, context));
  }
  void TearDown() override {
    player->Stop();
    player->Close();
    Audio::Install(nullptr);
    delete context;
    ProjectSession::ResetProcessState();
  }

  TempDir dir;
  StarvedOut *out = new StarvedOut;  // the audio system owns it
  StarvedAudio audio{out};
  ViewContext *context = nullptr;
  Player *player = Player::GetInstance();
};

TEST_F(PlayerDroppedBuffersTest, EachPlaybackCountsItsOwnAndLogsItsTotalOnce) {
  TraceCapture log;
  out->dropped = 4;  // before the playback: not its own
  player->Start(PM_SONG, false);
  EXPECT_EQ(player->GetDroppedBuffers(), 0u);
  out->dropped = 7;
  EXPECT_EQ(player->GetDroppedBuffers(), 3u);
  player->Stop();
  EXPECT_EQ(player->GetDroppedBuffers(), 0u);
  player->Stop();  // a second stop logs nothing more
  EXPECT_EQ(log.CountContaining("audio buffers dropped"), 1);
  EXPECT_EQ(log.CountContaining("3 audio buffers dropped while playing"), 1);

  // A playback without a drop logs nothing.
  player->Start(PM_SONG, false);
  player->Stop();
  EXPECT_EQ(log.CountContaining("audio buffers dropped"), 1);
}

}  // namespace
