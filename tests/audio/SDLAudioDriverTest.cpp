#include "AudioTestSupport.h"

#include "audio/AudioEvent.h"
#include "audio/AudioOutDriver.h"
#include "audio/SDLAudioDriver.h"
#include "engine/SyncMaster.h"
#include "foundation/Config.h"
#include "midi/MidiService.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Buffer b, value i: both bytes equal to 1 + (37b + i) mod 126, so that no
// byte of the rendered stream is zero and silence stands out.
class NumberedSource : public AudioModule {
public:
  bool Render(fixed *buffer, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) {
      const int byte = 1 + (37 * count + i) % 126;
      const int16_t value = static_cast<int16_t>(byte * 0x0101);
      buffer[i] = value << 15;
      expected.push_back(static_cast<char>(value & 0xFF));
      expected.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    starts.push_back(expected.size() - 4 * static_cast<size_t>(frames));
    count++;
    return true;
  }
  int count = 0;
  std::string expected;        // the PCM bytes, in render order
  std::vector<size_t> starts;  // where each buffer begins in it
};

// What the MixerService does on a request, without the player.
class Renderer : public I_Observer {
public:
  explicit Renderer(AudioOut &out) : out_(out) {}
  void Update(Observable &, void *data) override {
    if (static_cast<AudioEvent *>(data)->type != AET_NEW_BUFFER) return;
    out_.Trigger();
    cycles++;
  }
  std::atomic<int> cycles{0};

private:
  AudioOut &out_;
};

class CountingMidiOut : public MidiOutDevice {
public:
  CountingMidiOut() : MidiOutDevice("Counter") {}
  bool Init() override { return true; }
  void Close() override {}
  bool Start() override { return true; }
  void Stop() override {}
  void SendQueue(const MidiMessage *, int) override { flushes++; }
  void SendMessage(const MidiMessage &) override {}
  std::atomic<int> flushes{0};
};

void SetConfig(const char *argument) {
  char program[] = "test";
  std::string copy(argument);
  char *argv[] = {program, &copy[0]};
  Config::GetInstance()->ProcessArguments(2, argv);
}

TEST(SDLAudioDriverTest, DiskDeviceReceivesTheRenderedBuffersInOrderAfterThePreBuffers) {
  InstallHeadlessPlatform();
  TempDir dir;
  const std::string raw = dir.File("out.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  // Faster than real time, slow enough that rendering always keeps ahead.
  setenv("SDL_DISKAUDIODELAY", "4", 1);

  SetConfig("MIDIDELAY=0");
  MidiService midi;
  CountingMidiOut *port = new CountingMidiOut();
  midi.AddOutputDevice(port);
  midi.SetDevice("Counter");
  midi.Start();
  midi.OnPlayerStart();
  MidiService::Install(&midi);

  SyncMaster::GetInstance()->SetTempo(120);
  AudioSettings settings;
  settings.bufferSize = 1024;
  SDLAudioDriver *driver = new SDLAudioDriver(settings);
  EXPECT_EQ(1024, driver->GetDeviceFrames());
  AudioOutDriver out(driver);
  NumberedSource source;
  out.Insert(&source);
  Renderer renderer(out);
  out.AddObserver(&renderer);

  ASSERT_TRUE(out.Init());
  ASSERT_TRUE(out.Start());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (renderer.cycles < 30 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  out.Stop();
  out.Close();
  MidiService::Install(nullptr);
  ASSERT_GE(renderer.cycles, 30);
  EXPECT_GT(out.GetStreamTime(), 0.0);

  const std::string bytes = ReadBytes(raw);
  const size_t first = bytes.find_first_not_of('\0');
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(0u, first % 4);
  EXPECT_GE(first, 4u * 2000);  // four silent pre-buffers of 500 frames
  size_t end = bytes.find_last_not_of('\0') + 1;
  end += (4 - end % 4) % 4;  // a last sample with a zero byte cannot occur
  const size_t played = end - first;
  ASSERT_LE(played, source.expected.size());
  EXPECT_GE(played, 20u * 918 * 4);
  // No gap, no reordering: the played part is exactly the start of what was
  // rendered.
  EXPECT_TRUE(bytes.compare(first, played, source.expected, 0, played) == 0);

  // One MIDI flush per rendered buffer that started playing (the last one
  // may still have been on its way to the notifier thread).
  int started = 0;
  for (size_t at : source.starts)
    if (at < played) started++;
  EXPECT_LE(port->flushes.load(), started);
  EXPECT_GE(port->flushes.load(), started - 1);
}

TEST(SDLAudioDriverTest, DeviceThatCannotBeOpenedMakesInitFail) {
  InstallHeadlessPlatform();
  CapturingLogger log;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioOutDriver out(new SDLAudioDriver(AudioSettings()));
  EXPECT_FALSE(out.Init());
  EXPECT_EQ(1, log.Count("Failed to open audio device"));
  EXPECT_FALSE(out.Start());
  out.Stop();
  out.Close();
}

}  // namespace

namespace {

TEST(SDLAudioDriverTest, DummyDeviceRunsTheCycleAtAboutRealTime) {
  InstallHeadlessPlatform();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SyncMaster::GetInstance()->SetTempo(120);
  AudioOutDriver out(new SDLAudioDriver(AudioSettings()));
  NumberedSource source;
  out.Insert(&source);
  Renderer renderer(out);
  out.AddObserver(&renderer);
  ASSERT_TRUE(out.Init());
  ASSERT_TRUE(out.Start());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (renderer.cycles < 12 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  out.Stop();
  const int cycles = renderer.cycles;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(cycles, renderer.cycles);  // stopped: no more requests
  out.Close();
  EXPECT_GE(cycles, 12);
}

}  // namespace
