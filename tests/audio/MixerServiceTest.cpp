#include "AudioTestSupport.h"

#include "audio/Audio.h"
#include "audio/AudioOutDriver.h"
#include "audio/GP2XAudio.h"
#include "audio/MixerService.h"
#include "audio/player/PlayerChannel.h"
#include "audio/player/PlayerMixer.h"
#include "engine/SyncMaster.h"
#include "foundation/Path.h"
#include "model/InstrumentBank.h"
#include "model/PhraseBank.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// 16-bit 32 and 16 once scaled to the graph's format.
const fixed LOUD = 32 << 15;
const fixed SOFT = 16 << 15;

// An audio system with one output on a ring driver the test drains.
class RingAudio : public Audio {
public:
  void Init() override {
    driver = new RingDriver();
    Insert(new AudioOutDriver(driver));
  }
  void Close() override {}
  int GetMixerVolume() override { return volume; }
  void SetMixerVolume(int v) override {
    volume = v;
    sets++;
  }
  RingDriver *driver = nullptr;
  int volume = 100;
  int sets = 0;
};

class MixerServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    Path::SetAlias("project", dir.Path().c_str());
    SyncMaster::GetInstance()->SetTempo(120);
    service = MixerService::GetInstance();
    mixer = PlayerMixer::GetInstance();
  }
  void TearDown() override {
    mixer->RemoveObserver(&ticks);
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) mixer->StopChannel(c);
    mixer->Stop();
    mixer->Close();
    Audio::Install(nullptr);
  }
  // Opens the mixer in `mode`, stepped by the test.
  void Open(int mode, bool threaded = false) {
    service->SetRenderMode(mode);
    service->SetOfflineThread(threaded);
    ASSERT_TRUE(mixer->Init(nullptr));
    mixer->AddObserver(&ticks);
    mixer->Start();
    // A threaded mode renders from here on: under the lock, as the views
    // set it.
    service->Lock();
    service->SetMasterVolume(100);
    service->Unlock();
  }
  void Step(int buffers) {
    for (int i = 0; i < buffers; ++i) ASSERT_TRUE(service->RenderOfflineBuffer());
  }

  TempDir dir;
  std::unique_ptr<RingAudio> audio;  // outlives TearDown's Close
  MixerService *service = nullptr;
  PlayerMixer *mixer = nullptr;
  NotificationCounter ticks;  // where the Player would run a tick
  RecordingInstrument loud{LOUD};
  RecordingInstrument soft{SOFT};
};

// "RENDER" is read once, when the service is built, and matched exactly.
TEST(MixerServiceModeTest, RenderModeIsTheExactValueOfRender) {
  InstallHeadlessPlatform();
  EXPECT_EQ(MSM_AUDIO, MixerService().GetRenderMode());  // no key
  struct Case {
    const char *value;
    int mode;
  } cases[] = {
      {"FILE", MSM_FILE},  {"FILESPLIT", MSM_FILESPLIT}, {"FILERT", MSM_FILERT},    {"FILESPLITRT", MSM_FILESPLITRT},
      {"file", MSM_AUDIO}, {"FILES", MSM_AUDIO},         {"FILESPLITR", MSM_AUDIO}, {"", MSM_AUDIO}};
  for (const Case &c : cases) {
    SetConfig((std::string("RENDER=") + c.value).c_str());
    EXPECT_EQ(c.mode, MixerService().GetRenderMode()) << '"' << c.value << '"';
  }
}

// Every 16-bit value of the file, after checking the header sizes.
std::vector<int16_t> Samples(const std::string &path, uint32_t frames) {
  const std::string wav = ReadBytes(path);
  EXPECT_EQ(44u + 4 * frames, wav.size()) << path;
  if (wav.size() < 44) return {};
  EXPECT_EQ(36u + 4 * frames, Le32(wav, 4)) << path;
  EXPECT_EQ(4 * frames, Le32(wav, 40)) << path;
  std::vector<int16_t> values;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) values.push_back(Le16(wav, at));
  return values;
}

TEST_F(MixerServiceTest, FileModeWritesTheMixFromTheFirstTickAfterTheStart) {
  Open(MSM_FILE);
  mixer->StartInstrument(0, &loud, 60, true);
  mixer->StartInstrument(1, &soft, 60, true);
  Step(1);  // before the start: not in the file, and leaves a frame remainder
  mixer->OnPlayerStart();
  Step(4);
  mixer->OnPlayerStop();
  EXPECT_EQ(5, ticks.count);
  // Each channel bus scales by 32700/32768 (master 100): 32 -> 31.93 and
  // 16 -> 15.97, summed on the master bus before the 16-bit conversion.
  const std::vector<int16_t> samples = Samples(dir.File("mixdown.wav"), 3675);
  EXPECT_EQ(std::vector<int16_t>(2 * 3675, 47), samples);
}

TEST_F(MixerServiceTest, FileSplitModeWritesEveryChannelFileSilentOnesIncluded) {
  Open(MSM_FILESPLIT);
  mixer->StartInstrument(0, &loud, 60, true);
  mixer->StartInstrument(3, &soft, 60, true);
  mixer->OnPlayerStart();
  Step(4);
  mixer->OnPlayerStop();
  for (int c = 0; c < 8; ++c) {
    char name[32];
    std::snprintf(name, sizeof(name), "channel%d.wav", c);
    const int16_t expected = c == 0 ? 31 : (c == 3 ? 15 : 0);
    EXPECT_EQ(std::vector<int16_t>(2 * 3675, expected), Samples(dir.File(name), 3675)) << name;
  }
  EXPECT_FALSE(dir.Exists("mixdown.wav"));
}

// Pre-listening plays on bus 8: heard in the mix, never in a channel file.
TEST_F(MixerServiceTest, PreListenReachesTheMixdownButNoChannelFile) {
  const std::string wav = dir.File("pre.wav");
  ASSERT_TRUE(WavFixture().Samples16(std::vector<int16_t>(5000, 400)).WriteTo(wav));
  for (int mode : {MSM_FILE, MSM_FILESPLIT}) {
    Open(mode);
    mixer->StartStreaming(Path(wav));
    mixer->OnPlayerStart();
    Step(4);
    mixer->OnPlayerStop();
    mixer->StopStreaming();
    Step(1);  // the streamer lets go of the file
    mixer->RemoveObserver(&ticks);
    mixer->Stop();
    mixer->Close();
    if (mode == MSM_FILE) {
      // 400 attenuated by the pre-listen shift (two bits by default).
      EXPECT_EQ(std::vector<int16_t>(2 * 3675, 100), Samples(dir.File("mixdown.wav"), 3675));
    } else {
      for (int c = 0; c < 8; ++c) {
        char name[32];
        std::snprintf(name, sizeof(name), "channel%d.wav", c);
        EXPECT_EQ(std::vector<int16_t>(2 * 3675, 0), Samples(dir.File(name), 3675)) << name;
      }
    }
  }
}

TEST_F(MixerServiceTest, RenderThreadWritesWhatPlaysBetweenStartAndStop) {
  Open(MSM_FILE, true);
  EXPECT_FALSE(service->RenderOfflineBuffer());  // the thread does the stepping
  service->Lock();
  mixer->StartInstrument(0, &loud, 60, true);
  mixer->StartInstrument(1, &soft, 60, true);
  service->Unlock();
  ASSERT_TRUE(WaitUntil([&] { return ticks.count >= 3; }));
  service->Lock();
  mixer->OnPlayerStart();
  const int startTick = ticks.count;
  service->Unlock();
  ASSERT_TRUE(WaitUntil([&] { return ticks.count >= startTick + 20; }));
  service->Lock();
  mixer->OnPlayerStop();
  const int buffers = ticks.count - startTick;
  service->Unlock();
  mixer->Stop();
  // The frame remainder starts at 0 with the file: whole groups of four
  // ticks of 3675 frames, then 918, 919, 919.
  const int lengths[4] = {918, 919, 919, 919};
  uint32_t frames = 3675 * (buffers / 4);
  for (int i = 0; i < buffers % 4; ++i) frames += lengths[i];
  EXPECT_EQ(std::vector<int16_t>(2 * frames, 47), Samples(dir.File("mixdown.wav"), frames));
}

TEST_F(MixerServiceTest, EachPlayerStartOverwritesTheFileAndEachStopFinalisesIt) {
  Open(MSM_FILE);
  mixer->StartInstrument(0, &loud, 60, true);
  mixer->OnPlayerStart();
  Step(8);
  mixer->OnPlayerStop();
  Step(3);  // stopped: nothing written
  mixer->OnPlayerStart();
  Step(1);
  mixer->OnPlayerStop();
  EXPECT_EQ(2u * 918, Samples(dir.File("mixdown.wav"), 918).size());
}

TEST_F(MixerServiceTest, DeviceModeRunsOneTickPerDriverRequestAndQueuesItsBuffer) {
  audio.reset(new RingAudio());
  audio->Init();
  Audio::Install(audio.get());
  Open(MSM_AUDIO);
  ASSERT_EQ(audio->GetFirstOutput(), service->GetAudioOut());
  mixer->StartInstrument(0, &loud, 60, true);
  audio->driver->OnNewBufferNeeded();
  audio->driver->OnNewBufferNeeded();
  EXPECT_EQ(2, ticks.count);
  EXPECT_EQ(std::vector<int16_t>(2 * 918, 31), audio->driver->Take());
  EXPECT_EQ(2u * 919, audio->driver->Take().size());
  EXPECT_FALSE(service->RenderOfflineBuffer());  // the device paces this mode
  EXPECT_FALSE(dir.Exists("mixdown.wav"));
}

TEST_F(MixerServiceTest, InitAgainWithoutCloseDoesNotDoubleTheGraph) {
  Open(MSM_FILE);
  mixer->Stop();
  ASSERT_TRUE(mixer->Init(nullptr));
  mixer->Start();
  mixer->StartInstrument(0, &loud, 60, true);
  mixer->OnPlayerStart();
  Step(1);
  mixer->OnPlayerStop();
  EXPECT_EQ(std::vector<int16_t>(2 * 918, 31), Samples(dir.File("mixdown.wav"), 918));
}

// Without an output, or with a device that does not open, Init fails (the
// player then reports "Failed to initialize audio").
TEST_F(MixerServiceTest, NoOutputOrADeviceThatDoesNotOpenMakesInitFail) {
  SetConfig(("GP2X_DSP=" + dir.File("dsp")).c_str());
  std::unique_ptr<GP2XAudio> oss(new GP2XAudio());
  oss->Init();
  for (Audio *system : {static_cast<Audio *>(nullptr), static_cast<Audio *>(oss.get())}) {
    Audio::Install(system);
    service->SetRenderMode(MSM_AUDIO);
    EXPECT_FALSE(mixer->Init(nullptr)) << system;
    mixer->Close();  // the half-built graph empties safely
    EXPECT_EQ(nullptr, service->GetAudioOut());
  }
  Audio::Install(nullptr);
}

// A MIDI port that notes when it is stopped and closed, in one log with the
// output's driver.
class OrderMidiOut : public MidiOutDevice {
public:
  explicit OrderMidiOut(std::vector<std::string> &log) : MidiOutDevice("Order"), log_(log) {}
  bool Init() override { return true; }
  void Close() override { log_.push_back("midi close"); }
  bool Start() override { return true; }
  void Stop() override { log_.push_back("midi stop"); }
  void SendMessage(const MidiMessage &) override {}

private:
  std::vector<std::string> &log_;
};

class OrderDriver : public RingDriver {
public:
  explicit OrderDriver(std::vector<std::string> &log) : log_(log) {}
  void StopDriver() override { log_.push_back("driver stop"); }

private:
  std::vector<std::string> &log_;
};

class OrderAudio : public Audio {
public:
  explicit OrderAudio(std::vector<std::string> &log) : log_(log) {}
  void Init() override { Insert(new AudioOutDriver(new OrderDriver(log_))); }
  void Close() override {}

private:
  std::vector<std::string> &log_;
};

// The device thread flushes MIDI queues on the open port: the port may be
// closed only once the output has stopped.
TEST_F(MixerServiceTest, StopHaltsTheOutputBeforeClosingTheMidiPort) {
  std::vector<std::string> log;
  OrderAudio system(log);
  system.Init();
  Audio::Install(&system);
  MidiService midi;
  midi.AddOutputDevice(new OrderMidiOut(log));
  midi.SetDevice("Order");
  MidiService::Install(&midi);
  Open(MSM_AUDIO);
  midi.OnPlayerStart();
  ASSERT_NE(nullptr, midi.GetOpenDevice());
  mixer->Stop();
  const std::vector<std::string> expected = {"driver stop", "midi stop", "midi close"};
  EXPECT_EQ(expected, log);
  mixer->Close();
  MidiService::Install(nullptr);
  Audio::Install(nullptr);
}

TEST_F(MixerServiceTest, VolumeCommandsStepTheDeviceVolumeWithinZeroToHundred) {
  audio.reset(new RingAudio());
  Audio::Install(audio.get());
  const uint32_t up = FourCC("VLUP"), down = FourCC("VLDN");
  service->Execute(up, 1.0f);
  EXPECT_EQ(100, audio->volume);
  service->Execute(down, 0.5f);  // the button release
  EXPECT_EQ(100, audio->volume);
  EXPECT_EQ(1, audio->sets);
  service->Execute(down, 1.0f);
  EXPECT_EQ(99, audio->volume);
  audio->volume = 0;
  service->Execute(down, 1.0f);
  EXPECT_EQ(0, audio->volume);
}

TEST_F(MixerServiceTest, MutedChannelKeepsRenderingButIsNotHeard) {
  Open(MSM_FILE);
  mixer->StartInstrument(0, &loud, 60, true);
  mixer->SetChannelMute(0, true);
  mixer->OnPlayerStart();
  Step(1);
  mixer->OnPlayerStop();
  EXPECT_EQ(1, loud.renders);
  EXPECT_EQ(std::vector<int16_t>(2 * 918, 0), Samples(dir.File("mixdown.wav"), 918));
}

TEST_F(MixerServiceTest, LastInstrumentIsRememberedEvenWhenItsStartFails) {
  Open(MSM_FILE);
  RecordingInstrument refusing(LOUD, false);
  EXPECT_EQ(nullptr, mixer->StartInstrument(2, &refusing, 40, false));
  EXPECT_EQ(&refusing, mixer->GetInstrument(2));
  EXPECT_EQ(nullptr, mixer->GetPlayingInstrument(2));
  EXPECT_EQ(40, mixer->GetLastNote(2));

  EXPECT_EQ(&loud, mixer->StartInstrument(2, &loud, 41, true));
  EXPECT_EQ(&loud, mixer->StartInstrument(2, &loud, 42, true));  // stops itself first
  const std::vector<std::string> expected = {"start 2 41 r", "stop 2", "start 2 42 r"};
  EXPECT_EQ(expected, loud.log);
  mixer->StopChannel(2);
  EXPECT_EQ(PLAYER_NO_NOTE, mixer->GetLastNote(2));
  EXPECT_FALSE(mixer->IsChannelActive(2));
  EXPECT_EQ(&loud, mixer->GetInstrument(2));  // kept after the note stops
}

TEST_F(MixerServiceTest, ForgetInstrumentStopsItAndClearsEveryReference) {
  Open(MSM_FILE);
  mixer->StartInstrument(1, &loud, 50, true);
  mixer->StartInstrument(4, &loud, 51, true);
  mixer->StartInstrument(5, &soft, 52, true);
  mixer->StopInstrument(4);  // remembered, not sounding
  loud.log.clear();
  mixer->ForgetInstrument(&loud);
  const std::vector<std::string> expected = {"stop 1"};
  EXPECT_EQ(expected, loud.log);
  for (int c : {1, 4}) {
    EXPECT_EQ(nullptr, mixer->GetInstrument(c)) << c;
    EXPECT_EQ(nullptr, mixer->GetPlayingInstrument(c)) << c;
  }
  EXPECT_EQ(&soft, mixer->GetPlayingInstrument(5));
  Step(1);  // nothing reaches the forgotten instrument any more
  EXPECT_EQ(0, loud.renders);
}

TEST_F(MixerServiceTest, DeletingABankLeavesNoPointerToItsInstrumentsInTheMixer) {
  Open(MSM_FILE);
  InstrumentBank *bank = new InstrumentBank();
  I_Instrument *instrument = bank->GetInstrument(0x80);
  ASSERT_NE(nullptr, instrument);
  mixer->StartInstrument(2, instrument, 60, true);
  ASSERT_EQ(instrument, mixer->GetInstrument(2));
  delete bank;
  EXPECT_EQ(nullptr, mixer->GetInstrument(2));
  EXPECT_EQ(nullptr, mixer->GetPlayingInstrument(2));
  Step(1);  // the channel renders nothing that was freed
}

TEST_F(MixerServiceTest, PlayedNoteAndOctaveTexts) {
  Open(MSM_FILE);
  RecordingInstrument quiet;
  struct Case {
    int note;
    const char *name;
    const char *octave;
  } cases[] = {{0, "C ", "-2"}, {13, "C#", "-1"}, {24, "C ", " 0"}, {119, "B ", " 7"}, {127, "G ", " 8"}};
  for (const Case &c : cases) {
    mixer->StartInstrument(6, &quiet, static_cast<unsigned char>(c.note), true);
    EXPECT_STREQ(c.name, mixer->GetPlayedNote(6)) << c.note;
    EXPECT_STREQ(c.octave, mixer->GetPlayedOctive(6)) << c.note;
  }
  mixer->SetChannelMute(6, true);
  EXPECT_STREQ("--", mixer->GetPlayedOctive(6));
  mixer->StopInstrument(6);
  EXPECT_STREQ("  ", mixer->GetPlayedNote(6));
  EXPECT_STREQ("  ", mixer->GetPlayedOctive(6));
  mixer->SetChannelMute(6, false);
}

}  // namespace
