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

  const size_t played = CheckPlayedStream(ReadBytes(raw), source);
  EXPECT_GE(played, 20u * 918 * 4);

  // One MIDI flush per rendered buffer that started playing (the last one
  // may still have been on its way to the notifier thread).
  const int started = BuffersStarted(source, played);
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
