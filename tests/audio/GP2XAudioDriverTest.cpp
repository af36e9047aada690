#include "AudioTestSupport.h"

#include "audio/AudioOutDriver.h"
#include "audio/GP2XAudioDriver.h"
#include "engine/SyncMaster.h"
#include "midi/MidiService.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <thread>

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
  TraceCapture log;
  SetConfig(("GP2X_DSP=" + dir.File("dsp")).c_str());
  const int threads = ThreadCount();
  AudioOutDriver out(new GP2XAudioDriver(AudioSettings()));
  // No writer spinning on the invalid descriptor, no notifier running the
  // sequencer behind it.
  EXPECT_EQ(threads, ThreadCount());
  EXPECT_EQ(1, log.CountContaining("Failed to open"));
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
  TraceCapture log;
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
  EXPECT_EQ(1, log.CountContaining("Failed to write to the audio device"));
}

// The DSP as a FIFO the test reads, so the bytes the writer thread sends
// are seen exactly, paced by the reader as a device would pace them.
class FifoDevice {
public:
  explicit FifoDevice(const std::string &path) {
    EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
    // Opened before the driver, which then opens its end without blocking.
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader_, 0);
    SetConfig(("GP2X_DSP=" + path).c_str());
  }
  ~FifoDevice() {
    StopDraining();
    if (reader_ >= 0) close(reader_);
  }
  // Blocking reads of exactly `count` bytes, appended to `received`.
  const std::string &Read(size_t count) {
    fcntl(reader_, F_SETFL, 0);
    received.append(ReadExactly(reader_, count));
    return received;
  }
  bool ShrinkPipe() { return fcntl(reader_, F_SETPIPE_SZ, 4096) == 4096; }
  // From here on the pipe is drained at about 4 MB/s (faster than real
  // time, slower than rendering) until StopDraining, which comes after the
  // driver's threads are gone (a writer blocked on a full pipe would never
  // let its driver stop).
  void Drain() {
    fcntl(reader_, F_SETFL, O_NONBLOCK);
    drain_ = std::thread([this] {
      char chunk[4096];
      while (draining_.load()) {
        const ssize_t n = read(reader_, chunk, sizeof(chunk));
        if (n > 0) received.append(chunk, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void StopDraining() {
    draining_.store(false);
    if (drain_.joinable()) drain_.join();
  }
  std::string received;

private:
  int reader_ = -1;
  std::atomic<bool> draining_{true};
  std::thread drain_;
};

TEST_F(GP2XAudioDriverTest, DeviceReceivesPreBuffersThenTheRenderedBuffersInOrder) {
  FifoDevice dsp(dir.File("dsp"));
  CountingMidi midi;
  NumberedSource source;
  {
    GP2XAudioDriver *driver = new GP2XAudioDriver(AudioSettings());
    EXPECT_EQ(128, driver->GetFragSize());  // the FIFO answers no ioctl
    const bool smallPipe = dsp.ShrinkPipe();
    AudioOutDriver out(driver);
    out.Insert(&source);
    Renderer renderer(out);
    out.AddObserver(&renderer);
    ASSERT_TRUE(out.Init());
    ASSERT_TRUE(out.Start());

    // One pre-buffer: with a 4 KB pipe the writer cannot have reached
    // the first rendered buffer, and silent pre-buffers send no MIDI.
    dsp.Read(2000);
    if (smallPipe) {
      EXPECT_EQ(0, midi.port->flushes.load());
    }
    dsp.Drain();
    EXPECT_TRUE(WaitUntil([&] { return renderer.cycles >= 30; }));
    out.Stop();
    EXPECT_GT(out.GetStreamTime(), 0.0);
    out.Close();
  }  // the driver's threads are joined here
  dsp.StopDraining();

  const size_t played = CheckPlayedStream(dsp.received, source);
  EXPECT_GE(played, 20u * 918 * 4);
  // The writer schedules a buffer's MIDI as it takes the buffer, before any
  // of its bytes go out, and writes some of them in the same fragment; the
  // service's stop sends what still waits for its moment: one flush per
  // rendered buffer that started playing, exactly.
  midi.service->Stop();
  EXPECT_EQ(BuffersStarted(source, played), midi.port->flushes.load());
}

// Nothing is queued but the pre-buffers: the writer plays them, then
// silence, and asks for one buffer per pre-buffer taken (plus the one at
// the start), never for the silence.
TEST_F(GP2XAudioDriverTest, WithNothingQueuedTheWriterPlaysSilenceAndAsksForNothing) {
  FifoDevice dsp(dir.File("dsp"));
  CountingMidi midi;
  {
    AudioOutDriver out(new GP2XAudioDriver(AudioSettings()));
    NotificationCounter counter;
    out.AddObserver(&counter);
    ASSERT_TRUE(out.Init());
    ASSERT_TRUE(out.Start());
    dsp.Read(4 * 2000 + 4096);
    EXPECT_TRUE(WaitUntil([&] { return counter.count >= 5; }));
    dsp.Read(8192);
    EXPECT_EQ(std::string(4 * 2000 + 4096 + 8192, '\0'), dsp.received);
    EXPECT_EQ(5, counter.count.load());
    EXPECT_EQ(0, midi.port->flushes.load());
    dsp.Drain();
    out.Stop();
    out.Close();
  }
  dsp.StopDraining();
}

}  // namespace
