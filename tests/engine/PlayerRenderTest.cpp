// A small song rendered end to end: Player, PlayerMixer, MixerService, the
// sample instruments and the "FILE" render mode writing "mixdown.wav". The
// samples of the file are pinned by a checksum, so that any change in what
// the song sounds like is noticed.
//
// The render must be the first of its process: the sample engine's channel
// filters keep their memories from one playback start to the next, so a
// second render of the same song in the same process starts slightly
// differently (ctest runs every test in a process of its own).

#include "audio/MixerService.h"
#include "engine/CommandList.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "foundation/Path.h"
#include "model/Groove.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const int TICKS = 200;
// 200 ticks of 918.75 frames at 120 bpm.
const uint32_t FRAMES = 183750;

uint32_t Le32(const std::string &bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

// 64-bit FNV-1a over the bytes after the 44-byte header.
uint64_t SampleChecksum(const std::string &wav) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 44; i < wav.size(); ++i) {
    hash ^= static_cast<unsigned char>(wav[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// One cycle of 100 frames: a saw in integers, so the sample is exact.
std::vector<int16_t> Saw(int frames) {
  std::vector<int16_t> values;
  for (int i = 0; i < frames; ++i) values.push_back(static_cast<int16_t>((i % 100) * 600 - 30000));
  return values;
}

class PlayerRenderTest : public ::testing::Test {
protected:
  // Renders the song and returns the bytes of the mixdown file.
  static std::string Render() {
    TempDir dir;
    ProjectSession::ResetProcessState();
    std::string samples = dir.File("samples");
    EXPECT_EQ(0, mkdir(samples.c_str(), 0755));
    Path::SetAlias("project", dir.Path().c_str());
    Path::SetAlias("samples", samples.c_str());
    EXPECT_TRUE(WavFixture().Samples16(Saw(4410)).WriteTo(dir.File("samples/saw.wav")));
    EXPECT_TRUE(
        WavFixture().Channels(2).Samples16(WavFixture::Ramp16(3000, 2, 37)).WriteTo(dir.File("samples/ramp.wav")));
    SamplePool::GetInstance()->Load();

    MixerService *service = MixerService::GetInstance();
    service->SetRenderMode(MSM_FILE);
    service->SetOfflineThread(false);

    Project *project = new Project();
    ViewContext context(project);
    project->FindVariable(FourCC("TMPO"))->SetInt(120);
    InstrumentBank *bank = project->GetInstrumentBank();
    bank->AssignDefaultSamples();  // "ramp.wav" is 0, "saw.wav" is 1
    bank->InitAll();
    bank->GetInstrument(1)->FindVariable("loopmode")->SetString("loop");
    bank->GetInstrument(1)->FindVariable("table")->SetInt(2);

    Song *song = project->song;
    // Channel 0: a bass line on the saw with a pitch slide and a volume ramp.
    song->data[0] = 0;
    song->chains.data[0] = 0;
    song->chains.data[1] = 0;
    song->chains.transpose[1] = 5;
    const unsigned char bass[16] = {36, 0xFF, 48, 0xFF, 36, 0xFF, 43, 0xFF, 36, 0xFF, 48, 0xFF, 39, 0xFF, 41, 0xFF};
    for (int s = 0; s < 16; ++s) {
      song->phrases.note[s] = bass[s];
      song->phrases.instr[s] = bass[s] == 0xFF ? 0xFF : 1;
    }
    song->phrases.cmd1[2] = CMD_PTCH;
    song->phrases.param1[2] = 0x2005;
    song->phrases.cmd2[4] = CMD_VOLM;
    song->phrases.param2[4] = 0x1060;
    // Channel 1: the stereo ramp, delayed, panned, killed, hopping.
    song->data[1] = 1;
    song->chains.data[16] = 1;
    for (int s = 0; s < 16; s += 3) {
      song->phrases.note[16 + s] = static_cast<unsigned char>(60 + s);
      song->phrases.instr[16 + s] = 0;
    }
    song->phrases.cmd1[16 + 3] = CMD_DLAY;
    song->phrases.param1[16 + 3] = 2;
    song->phrases.cmd2[16 + 6] = CMD_PAN;
    song->phrases.param2[16 + 6] = 0x0020;
    song->phrases.cmd1[16 + 9] = CMD_KILL;
    song->phrases.param1[16 + 9] = 3;
    song->phrases.cmd1[16 + 13] = CMD_HOP;
    song->phrases.param1[16 + 13] = 0;
    // Table 2 (instrument 1's): an arpeggio and a filter sweep.
    Table &table = TableHolder::GetInstance()->GetTable(2);
    table.cmd1[0] = CMD_ARPG;
    table.param1[0] = 0x0C70;
    table.cmd2[0] = CMD_FCUT;
    table.param2[0] = 0x0840;
    table.cmd2[8] = CMD_FCUT;
    table.param2[8] = 0x08F0;

    Player *player = Player::GetInstance();
    player->SetInstrumentSource(nullptr);
    player->SetSequencerMode(SM_SONG);
    EXPECT_TRUE(player->Init(project, &context));
    player->OnStartButton(PM_SONG, false);
    for (int i = 0; i < TICKS; ++i) EXPECT_TRUE(service->RenderOfflineBuffer());
    player->Stop();
    player->Close();
    std::string wav = dir.Read("mixdown.wav");
    ProjectSession::ResetProcessState();
    return wav;
  }
};

TEST_F(PlayerRenderTest, SmallSongRendersToAPinnedMixdown) {
  InstallHeadlessPlatform();
  std::string wav = Render();
  ASSERT_EQ(44 + 4 * FRAMES, wav.size());
  EXPECT_EQ(4 * FRAMES, Le32(wav, 40));
  EXPECT_EQ(36 + 4 * FRAMES, Le32(wav, 4));

  // Sound from the first tick on: the first note starts with the file.
  bool sound = false;
  for (size_t i = 44; i < 44 + 4 * 919 && !sound; ++i) sound = wav[i] != 0;
  EXPECT_TRUE(sound);

  EXPECT_EQ(0x0543ddfbdd796e69ull, SampleChecksum(wav));
}

}  // namespace
