#include "AudioTestSupport.h"

#include "audio/AudioEvent.h"
#include "audio/AudioOutDriver.h"
#include "audio/sdl/SDLAudioDriver.h"
#include "engine/SyncMaster.h"
#include "foundation/Config.h"
#include "midi/MidiService.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// An output on the SDL driver with a numbered source below it and the
// per-buffer cycle of the mixer service above it.
struct SdlRig {
  explicit SdlRig(const AudioSettings &settings = AudioSettings())
      : driver(new SDLAudioDriver(settings)), out(driver), renderer(out) {
    SyncMaster::GetInstance()->SetTempo(120);
    out.Insert(&source);
    out.AddObserver(&renderer);
  }
  bool RunUntil(int cycles) {
    return WaitUntil([&] { return renderer.cycles >= cycles; });
  }
  SDLAudioDriver *driver;
  AudioOutDriver out;
  NumberedSource source;
  Renderer renderer;
};

// SDL's disk device writes what it plays to a file (after one silent
// buffer of its own): faster than real time, slow enough that rendering
// mostly keeps ahead. Returns the file's path.
std::string UseDiskDevice(const TempDir &dir) {
  const std::string raw = dir.File("out.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "4", 1);
  return raw;
}

TEST(SDLAudioDriverTest, DiskDeviceReceivesTheRenderedBuffersInOrderAfterThePreBuffers) {
  InstallHeadlessPlatform();
  TempDir dir;
  const std::string raw = UseDiskDevice(dir);
  CountingMidi midi;

  AudioSettings settings;
  settings.bufferSize = 1024;
  SdlRig rig(settings);
  EXPECT_EQ(1024, rig.driver->GetDeviceFrames());
  ASSERT_TRUE(rig.out.Init());
  EXPECT_FALSE(rig.driver->IsPaced()) << "the disk device runs as fast as its delay lets it";
  ASSERT_TRUE(rig.out.Start());
  const bool ran = rig.RunUntil(30);
  rig.out.Stop();
  rig.out.Close();
  ASSERT_TRUE(ran);
  EXPECT_GT(rig.out.GetStreamTime(), 0.0);

  const size_t played = CheckPlayedStream(ReadBytes(raw), rig.source);
  EXPECT_GE(played, 20u * 918 * 4);

  // One MIDI flush per rendered buffer that started playing: the callback
  // schedules each as it takes the buffer, the service's stop sends what
  // still waits for its moment.
  midi.service->Stop();
  EXPECT_EQ(BuffersStarted(rig.source, played), midi.port->flushes.load());
}

// Nothing is queued but the pre-buffers: the callback plays them, then
// silence, and asks for one buffer per pre-buffer taken (plus the one at
// the start), never for the silence.
TEST(SDLAudioDriverTest, WithNothingQueuedTheCallbackPlaysSilenceAndAsksForNothing) {
  InstallHeadlessPlatform();
  TempDir dir;
  const std::string raw = UseDiskDevice(dir);
  CountingMidi midi;
  AudioOutDriver out(new SDLAudioDriver(AudioSettings()));
  NotificationCounter counter;
  out.AddObserver(&counter);
  ASSERT_TRUE(out.Init());
  ASSERT_TRUE(out.Start());
  EXPECT_TRUE(WaitUntil([&] { return counter.count >= 5; }));
  // Three more device buffers of nothing but silence.
  const size_t reached = ReadBytes(raw).size();
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(raw).size() >= reached + 3 * 4096; }));
  out.Stop();
  out.Close();
  EXPECT_EQ(5, counter.count.load());
  EXPECT_EQ(0, midi.port->flushes.load());
  const std::string bytes = ReadBytes(raw);
  EXPECT_EQ(std::string::npos, bytes.find_first_not_of('\0'));
}

TEST(SDLAudioDriverTest, DeviceThatCannotBeOpenedMakesInitFailAndStartsNoThread) {
  InstallHeadlessPlatform();
  TraceCapture log;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlRig rig;
  const int threads = ThreadCount();
  EXPECT_FALSE(rig.out.Init());
  EXPECT_EQ(1, log.CountContaining("Failed to open audio device"));
  EXPECT_FALSE(rig.out.Start());
  EXPECT_EQ(threads, ThreadCount());
  rig.out.Stop();
  rig.out.Close();
  EXPECT_EQ(0, rig.renderer.cycles);
}

TEST(SDLAudioDriverTest, DummyDeviceRunsTheCycleUntilStopped) {
  InstallHeadlessPlatform();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlRig rig;
  ASSERT_TRUE(rig.out.Init());
  EXPECT_TRUE(rig.driver->IsPaced()) << "the dummy device keeps no time of its own";
  ASSERT_TRUE(rig.out.Start());
  EXPECT_TRUE(rig.RunUntil(12));
  rig.out.Stop();
  // Stop returns once no cycle runs and none is asked for any more.
  const int cycles = rig.renderer.cycles;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(cycles, rig.renderer.cycles);
  rig.out.Close();
}

}  // namespace
