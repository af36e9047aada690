#include "audio/GP2XAudioDriver.h"

#include "audio/AudioOut.h"
#include "foundation/Config.h"
#include "foundation/Trace.h"
#include "midi/MidiClock.h"
#include "midi/MidiService.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int DEFAULT_FRAG_SIZE = 128;  // what 0x80007 asks for
const int BYTES_PER_SECOND = 44100 * 4;

const char *ConfigOr(const char *key, const char *fallback) {
  const char *value = Config::GetInstance()->GetValue(key);
  return value ? value : fallback;
}

void SleepMicroseconds(long us) {
  if (us > 0) usleep(static_cast<useconds_t>(us));
}

}  // namespace

GP2XAudioDriver::GP2XAudioDriver(const AudioSettings &settings)
    : AudioDriver(settings), fragSize_(DEFAULT_FRAG_SIZE), stagingRaw_(nullptr), staging_(nullptr), silence_(nullptr),
      readPos_(0), fill_(0), volume_(65), preBufferCountdown_(0), bytesWritten_(0), framesToDevice_(0),
      deviceClock_(44100), dspFd_(-1), mixerFd_(-1), notifier_(Cycle, this), quit_(false), paused_(true),
      writerBusy_(false), writeFailed_(false), threadsStarted_(false) {
  // Never O_CREAT: the paths name devices, and creating a plain file in
  // /dev would hide a missing driver.
  const char *dsp = ConfigOr("GP2X_DSP", "/dev/dsp");
  const char *mixer = ConfigOr("GP2X_MIXER", "/dev/mixer");
  dspFd_ = open(dsp, O_WRONLY);
  if (dspFd_ < 0) Trace::Error("Failed to open %s", dsp);
  mixerFd_ = open(mixer, O_RDWR);

  if (dspFd_ >= 0) {
    int value = 44100;
    ioctl(dspFd_, SNDCTL_DSP_SPEED, &value);
    value = AFMT_S16_LE;
    ioctl(dspFd_, SNDCTL_DSP_SETFMT, &value);
    value = 1;
    ioctl(dspFd_, SNDCTL_DSP_STEREO, &value);
    value = 0x80007;  // 8 fragments of 2^7 bytes
    ioctl(dspFd_, SNDCTL_DSP_SETFRAGMENT, &value);
    audio_buf_info info;
    std::memset(&info, 0, sizeof(info));
    // A device that does not answer (or answers nonsense) keeps the size
    // that was asked for.
    if (ioctl(dspFd_, SNDCTL_DSP_GETOSPACE, &info) == 0 && info.fragsize >= 16 && info.fragsize <= 65536)
      fragSize_ = info.fragsize & ~3;
  }
  std::printf("Using frag size=%d", fragSize_);
  std::fflush(stdout);

  if (dspFd_ >= 0) {
    threadsStarted_ = notifier_.Start() && pthread_create(&writer_, nullptr, WriterMain, this) == 0;
    if (!threadsStarted_) {
      Trace::Error("Failed to start the audio threads");
      notifier_.Stop();
    }
  }
}

GP2XAudioDriver::~GP2XAudioDriver() {
  if (threadsStarted_) {
    quit_.store(true);
    pthread_join(writer_, nullptr);
  }
  notifier_.Stop();
  if (dspFd_ >= 0) close(dspFd_);
  if (mixerFd_ >= 0) close(mixerFd_);
  std::free(stagingRaw_);
  std::free(silence_);
}

// The notifier thread, once per request: one per-buffer cycle unless paused.
void GP2XAudioDriver::Cycle(void *self) {
  GP2XAudioDriver *driver = static_cast<GP2XAudioDriver *>(self);
  if (!driver->paused_.load()) driver->OnNewBufferNeeded();
}

void *GP2XAudioDriver::WriterMain(void *self) {
  static_cast<GP2XAudioDriver *>(self)->WriterLoop();
  return nullptr;
}

void GP2XAudioDriver::WriterLoop() {
  int policy = 0;
  sched_param param;
  if (pthread_getschedparam(pthread_self(), &policy, &param) == 0) {
    param.sched_priority = sched_get_priority_max(policy);
    pthread_setschedparam(pthread_self(), policy, &param);
  }
  while (!quit_.load()) {
    writerBusy_.store(true);
    const bool writing = !paused_.load();
    if (writing) WriteFragment();
    writerBusy_.store(false);
    if (!writing) SleepMicroseconds(2000);
  }
}

bool GP2XAudioDriver::WriteToDevice(const char *data, int size) {
  // Counted whether or not the device takes it: a fragment that failed
  // is paced as if it had played.
  framesToDevice_ += size / 4;
  while (size > 0) {
    const ssize_t n = write(dspFd_, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!writeFailed_) {
        Trace::Error("Failed to write to the audio device (%s)", std::strerror(errno));
        writeFailed_ = true;
      }
      // Paced at the fragment's playing time, so that a device that went
      // away never runs the sequencer at CPU speed.
      SleepMicroseconds(static_cast<long>(size) * 1000000L / BYTES_PER_SECOND);
      return false;
    }
    data += n;
    size -= static_cast<int>(n);
  }
  return true;
}

void GP2XAudioDriver::WriteFragment() {
  int readPos = readPos_.load(std::memory_order_relaxed);
  int fill = fill_.load(std::memory_order_relaxed);
  if (fill - readPos < fragSize_) {
    int size = 0;
    char *pcm = TakeQueued(size);
    if (!pcm) {
      WriteToDevice(silence_, fragSize_);
      return;
    }
    notifier_.Post();  // one more buffer will be rendered
    const int rest = fill > readPos ? fill - readPos : 0;
    if (rest > 0 && readPos > 0) std::memmove(staging_, staging_ + readPos, static_cast<size_t>(rest));
    if (preBufferCountdown_ > 0) {
      preBufferCountdown_--;
    } else {
      MidiService *midi = MidiService::GetInstance();
      if (midi) midi->TriggerAt(BufferMoment(rest));
    }
    const int room = fragSize_ + AUDIO_OUT_MAX_FRAMES * 4 - rest;
    if (size > room) size = room;  // only a caller bypassing the output gets here
    std::memcpy(staging_ + rest, pcm, static_cast<size_t>(size));
    fill = rest + size;
    readPos = 0;
    FreeQueued(pcm);
    if (fill < fragSize_) {
      // Only degenerate (near-empty) buffers get here: pad with silence
      // rather than replay what the staging held before.
      std::memset(staging_ + fill, 0, static_cast<size_t>(fragSize_ - fill));
      fill = fragSize_;
    }
  }
  WriteToDevice(staging_ + readPos, fragSize_);
  readPos += fragSize_;
  readPos_.store(readPos, std::memory_order_relaxed);
  fill_.store(fill, std::memory_order_relaxed);
  bytesWritten_.fetch_add(fragSize_, std::memory_order_relaxed);
}

int64_t GP2XAudioDriver::BufferMoment(int stagedBytes) {
  // The device plays what it holds first; a device (or a test's plain
  // file) that does not tell holds nothing.
  int held = 0;
  if (ioctl(dspFd_, SNDCTL_DSP_GETODELAY, &held) != 0 || held < 0) held = 0;
  const int64_t next = framesToDevice_ + stagedBytes / 4;
  deviceClock_.OnRequest(MonotonicMidiClock::NowNs(), framesToDevice_ - held / 4);
  return deviceClock_.DueTime(next);
}

bool GP2XAudioDriver::InitDriver() {
  if (dspFd_ < 0 || !threadsStarted_) return false;
  if (!stagingRaw_) {
    stagingRaw_ = static_cast<char *>(std::malloc(static_cast<size_t>(fragSize_ + AUDIO_OUT_MAX_FRAMES * 4 + 4)));
    silence_ = static_cast<char *>(std::calloc(1, static_cast<size_t>(fragSize_)));
    if (!stagingRaw_ || !silence_) {
      std::free(stagingRaw_);
      std::free(silence_);
      stagingRaw_ = silence_ = nullptr;
      return false;
    }
    staging_ = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(stagingRaw_) + 3) & ~static_cast<uintptr_t>(3));
    std::memset(staging_, 0, static_cast<size_t>(fragSize_ + AUDIO_OUT_MAX_FRAMES * 4));
  }
  volume_ = 65;
  const char *value = Config::GetInstance()->GetValue("VOLUME");
  if (value) volume_ = static_cast<int>(std::strtol(value, nullptr, 10));
  ApplyMixerVolume();
  return true;
}

void GP2XAudioDriver::CloseDriver() {
  StopDriver();
  std::free(stagingRaw_);
  std::free(silence_);
  stagingRaw_ = staging_ = silence_ = nullptr;
}

bool GP2XAudioDriver::StartDriver() {
  if (!threadsStarted_ || !staging_) return false;
  preBufferCountdown_ = PRE_BUFFER_COUNT;
  readPos_.store(0);
  fill_.store(0);
  writeFailed_ = false;
  QueuePreBuffers();
  bytesWritten_.store(0);
  // Published by the sequentially consistent store: the writer reads the
  // state above only after it sees `paused_` clear.
  paused_.store(false);
  notifier_.Post();  // the first tick is rendered at once
  return true;
}

void GP2XAudioDriver::StopDriver() {
  paused_.store(true);
  if (!threadsStarted_) return;
  while (writerBusy_.load()) SleepMicroseconds(500);
  notifier_.Settle();
}

int GP2XAudioDriver::GetPlayedBufferPercentage() {
  return PlayedPercentage(fill_.load(std::memory_order_relaxed), readPos_.load(std::memory_order_relaxed), fragSize_);
}

double GP2XAudioDriver::GetStreamTime() { return StreamSeconds(bytesWritten_.load(std::memory_order_relaxed)); }

void GP2XAudioDriver::SetVolume(int volume) {
  volume_ = volume;
  ApplyMixerVolume();
}

void GP2XAudioDriver::ApplyMixerVolume() {
  if (mixerFd_ < 0) return;
  int value = volume_ * 257;  // left in the low byte, right in the high byte
  ioctl(mixerFd_, SOUND_MIXER_WRITE_PCM, &value);
}
