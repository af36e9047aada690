#include "AudioTestSupport.h"

#include "audio/AudioOutDriver.h"
#include "audio/GP2XAudioDriver.h"
#include "engine/SyncMaster.h"
#include "midi/MidiService.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads `count` bytes from a blocking descriptor.
std::string ReadExactly(int fd, size_t count) {
  std::string bytes;
  char chunk[4096];
  while (bytes.size() < count) {
    const ssize_t n = read(fd, chunk, std::min(sizeof(chunk), count - bytes.size()));
    if (n <= 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return bytes;
}

class GP2XAudioDriverTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    SyncMaster::GetInstance()->SetTempo(120);
    mixerPath = dir.File("mixer");
    ASSERT_TRUE(dir.Write("mixer", ""));  // a regular file: its ioctls fail
    SetConfig(("GP2X_MIXER=" + mixerPath).c_str());
  }
  TempDir dir;
  std::string mixerPath;
};

TEST_F(GP2XAudioDriverTest, MissingDeviceMakesInitFailStartsNoThreadAndCreatesNothing) {
  CapturingLogger log;
  SetConfig(("GP2X_DSP=" + dir.File("dsp")).c_str());
  const int threads = ThreadCount();
  AudioOutDriver out(new GP2XAudioDriver(AudioSettings()));
  // No writer spinning on the invalid descriptor, no notifier running the
  // sequencer behind it.
  EXPECT_EQ(threads, ThreadCount());
  EXPECT_EQ(1, log.Count("Failed to open"));
  EXPECT_FALSE(out.Init());
  EXPECT_FALSE(out.Start());
  out.Stop();
  out.Close();
  EXPECT_FALSE(dir.Exists("dsp"));
}

// Every write to /dev/full fails: the failure is logged once and the writer
// keeps the pace of the fragments it could not play, so the sequencer runs
// at about real time instead of as fast as the processor goes.
TEST_F(GP2XAudioDriverTest, FailingWritesAreLoggedOnceAndDoNotRunTheSequencerFlatOut) {
  CapturingLogger log;
  SetConfig("GP2X_DSP=/dev/full");
  AudioOutDriver out(new GP2XAudioDriver(AudioSettings()));
  NumberedSource source;
  out.Insert(&source);
  Renderer renderer(out);
  out.AddObserver(&renderer);
  ASSERT_TRUE(out.Init());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(out.Start());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(WaitUntil([&] { return renderer.cycles >= 3; }));
  out.Stop();
  const long ms = static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  out.Close();
  // Paced, a tick takes about 21 ms of unplayable fragments; a slow machine
  // only makes fewer. Unpaced it would be thousands in that time.
  EXPECT_LE(renderer.cycles, 10 + ms / 2);
  EXPECT_EQ(1, log.Count("Failed to write to the audio device"));
}

// The DSP is a FIFO the test reads, so the bytes the writer thread sends are
// seen exactly, paced by the reader as a device would pace them.
TEST_F(GP2XAudioDriverTest, DeviceReceivesPreBuffersThenTheRenderedBuffersInOrder) {
  const std::string dsp = dir.File("dsp");
  ASSERT_EQ(0, mkfifo(dsp.c_str(), 0600));
  const int reader = open(dsp.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SetConfig(("GP2X_DSP=" + dsp).c_str());
  CountingMidi midi;

  std::string received;
  NumberedSource source;
  std::atomic<bool> draining{true};
  std::thread drain;
  {
    GP2XAudioDriver *driver = new GP2XAudioDriver(AudioSettings());
    EXPECT_EQ(128, driver->GetFragSize());  // the FIFO answers no ioctl
    fcntl(reader, F_SETFL, 0);              // blocking reads for now
    const bool smallPipe = fcntl(reader, F_SETPIPE_SZ, 4096) == 4096;
    AudioOutDriver out(driver);
    out.Insert(&source);
    Renderer renderer(out);
    out.AddObserver(&renderer);
    ASSERT_TRUE(out.Init());
    ASSERT_TRUE(out.Start());

    // One pre-buffer: with a 4 KB pipe the writer cannot have reached
    // the first rendered buffer, and silent pre-buffers send no MIDI.
    received = ReadExactly(reader, 2000);
    if (smallPipe) {
      EXPECT_EQ(0, midi.port->flushes.load());
    }

    // From here on the pipe is drained at about 4 MB/s (faster than real
    // time, slower than rendering) until the driver's threads are gone.
    fcntl(reader, F_SETFL, O_NONBLOCK);
    drain = std::thread([&] {
      char chunk[4096];
      while (draining.load()) {
        const ssize_t n = read(reader, chunk, sizeof(chunk));
        if (n > 0) received.append(chunk, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    EXPECT_TRUE(WaitUntil([&] { return renderer.cycles >= 30; }));
    out.Stop();
    EXPECT_GT(out.GetStreamTime(), 0.0);
    out.Close();
  }  // the driver's threads are joined here
  draining.store(false);
  drain.join();

  const size_t played = CheckPlayedStream(received, source);
  EXPECT_GE(played, 20u * 918 * 4);
  const int started = BuffersStarted(source, played);
  EXPECT_LE(midi.port->flushes.load(), started);
  EXPECT_GE(midi.port->flushes.load(), started - 1);
  close(reader);
}

}  // namespace
