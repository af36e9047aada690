// The player publishes the play positions on the audio thread while the
// views read them on the main thread without a lock. Under the thread
// sanitizer this is the check that no field is a data race.
#include "audio/MixerService.h"
#include "engine/player/Player.h"
#include "platform/HeadlessPlatform.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"
#include "tools/ProjectFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Eight channels on song rows 0-3, each row one chain of one phrase: 96
// ticks a row, at 400 bpm 275 frames a tick.
ProjectFixture Grid() {
  ProjectFixture p(400);
  p.Sample("tone.wav", ProjectFixture::ConstantWav(1000, 200));
  p.Instrument(0, "tone.wav");
  for (int step = 0; step < 16; step += 2) p.Note(0, step, 60, 0);
  p.ChainStep(0, 0, 0);
  for (int row = 0; row < 4; row++)
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) p.Cell(row, c, 0);
  return p;
}

TEST(PlayPositions, AreReadWhileThePlayerWritesThem) {
  InstallHeadlessPlatform();
  TraceCapture log;
  TempDir dir;
  ASSERT_TRUE(Grid().WriteTo(dir.Path()));
  ProjectSession session;
  ASSERT_TRUE(session.Open(dir.Path())) << session.GetError();

  // The offline render thread runs the audio cycle, as the device would.
  MixerService::GetInstance()->SetRenderMode(MSM_FILE);
  MixerService::GetInstance()->SetOfflineThread(true);
  Player *player = Player::GetInstance();
  ASSERT_TRUE(player->Init(session.GetProject(), session.GetViewContext()));
  player->OnSongStartButton(0, SONG_CHANNEL_COUNT - 1, false, false);

  const ViewContext *context = session.GetViewContext();
  int lastRow = 0;
  bool outOfRange = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (lastRow < 2 && std::chrono::steady_clock::now() < deadline) {
    for (int c = 0; c < SONG_CHANNEL_COUNT; c++) {
      int row = context->songPlayRow[c];
      unsigned char chain = context->playChain[c];
      int chainRow = context->chainPlayRow[c];
      unsigned char phrase = context->playPhrase[c];
      int phraseRow = context->phrasePlayRow[c];
      outOfRange = outOfRange || row < 0 || row > 3 || chain != 0 || chainRow != 0 ||
                   (phrase != 0 && phrase != PLAY_POSITION_NONE) || phraseRow < 0 || phraseRow > 15;
      if (row > lastRow) lastRow = row;
    }
    std::this_thread::yield();
  }
  player->Stop();
  player->Close();
  EXPECT_GE(lastRow, 2);
  EXPECT_FALSE(outOfRange);
}

}  // namespace
