#include "audio/sdl/SDLAudioDriver.h"

#include "audio/AudioOut.h"
#include "foundation/Trace.h"
#include "midi/MidiClock.h"
#include "midi/MidiService.h"

#include "SDL.h"

#include <cstdlib>
#include <cstring>

namespace {

const int DEFAULT_DEVICE_FRAMES = 1024;

int DeviceFramesFor(int requested) {
  if (requested < 256 || requested > 8192) return DEFAULT_DEVICE_FRAMES;
  int frames = 256;
  while (frames * 2 <= requested) frames *= 2;
  return frames;
}

}  // namespace

SDLAudioDriver::SDLAudioDriver(const AudioSettings &settings)
    : AudioDriver(settings), deviceFrames_(DeviceFramesFor(settings.bufferSize)), deviceBytes_(deviceFrames_ * 4),
      opened_(false), ownsSubsystem_(false), staging_(nullptr), stagingCapacity_(0), readPos_(0), fill_(0),
      preBufferCountdown_(0), bytesWritten_(0), streamFrames_(0), deviceClock_(44100),
      pacer_(MonotonicMidiClock::Instance(), 44100), paced_(false), returnWrite_(0), returnRead_(0),
      notifier_(Cycle, this), paused_(true) {
  for (int i = 0; i < RETURN_RING_SIZE; ++i) returned_[i] = nullptr;
}

SDLAudioDriver::~SDLAudioDriver() { CloseDriver(); }

bool SDLAudioDriver::InitDriver() {
  if (opened_) return true;

  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
      Trace::Error("Failed to open audio device: %s", SDL_GetError());
      return false;
    }
    ownsSubsystem_ = true;
  }

  // Undoes the above when the device does not open.
  auto fail = [this](const char *reason) {
    Trace::Error("Failed to open audio device: %s", reason);
    std::free(staging_);
    staging_ = nullptr;
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    return false;
  };
  stagingCapacity_ = deviceBytes_ + AUDIO_OUT_MAX_FRAMES * 4;
  staging_ = static_cast<char *>(std::malloc(static_cast<size_t>(stagingCapacity_)));
  if (!staging_) return fail("out of memory");

  paused_.store(true);
  SDL_AudioSpec desired;
  std::memset(&desired, 0, sizeof(desired));
  desired.freq = 44100;
  desired.format = AUDIO_S16SYS;
  desired.channels = 2;
  desired.samples = static_cast<Uint16>(deviceFrames_);
  desired.callback = Callback;
  desired.userdata = this;
  // Before the device's thread exists: its callback reads both.
  char driverName[32];
  paced_ = SDL_AudioDriverName(driverName, sizeof(driverName)) && !std::strcmp(driverName, "dummy");
  pacer_.Reset();
  // No obtained spec: SDL converts to whatever the device wants, so the
  // callback always sees the 16-bit stereo it asked for.
  if (SDL_OpenAudio(&desired, nullptr) < 0) return fail(SDL_GetError());
  opened_ = true;

  if (!notifier_.Start()) {
    Trace::Error("Failed to start the audio thread");
    CloseDriver();
    return false;
  }
  SDL_PauseAudio(0);  // the device runs from now on, silent until StartDriver
  return true;
}

void SDLAudioDriver::CloseDriver() {
  if (!opened_) return;
  StopDriver();
  notifier_.Stop();
  SDL_CloseAudio();
  if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsSubsystem_ = false;
  FreeConsumed();
  std::free(staging_);
  staging_ = nullptr;
  opened_ = false;
}

bool SDLAudioDriver::StartDriver() {
  if (!opened_) return false;
  preBufferCountdown_ = PRE_BUFFER_COUNT;
  readPos_.store(0);
  fill_.store(0);
  QueuePreBuffers();
  bytesWritten_.store(0);
  // The callback reads the state above only after it sees `paused_` clear
  // (sequentially consistent store and load).
  paused_.store(false);
  notifier_.Post();  // the first tick is rendered at once
  return true;
}

void SDLAudioDriver::StopDriver() {
  paused_.store(true);
  if (!opened_) return;
  // SDL holds its audio lock around the callback: once we have had it, no
  // callback is running and the next one sees the pause.
  SDL_LockAudio();
  SDL_UnlockAudio();
  notifier_.Settle();
}

void SDLAudioDriver::Callback(void *self, unsigned char *stream, int len) {
  static_cast<SDLAudioDriver *>(self)->Fill(stream, len);
}

// SDL's audio thread. Copies, counts, posts; nothing else.
void SDLAudioDriver::Fill(unsigned char *stream, int len) {
  if (len <= 0) return;
  // The device asks for the stream from frame `streamFrames_` on while it
  // plays the buffer before: SDL's audio thread fills one device buffer
  // ahead (SDL 1.2 tells no latency beyond that). Silent runs count too,
  // they are played all the same.
  if (paced_) pacer_.Pace(streamFrames_);
  deviceClock_.OnRequest(MonotonicMidiClock::NowNs(), streamFrames_ - deviceFrames_);
  const int64_t firstFrame = streamFrames_;
  streamFrames_ += len / 4;
  if (paused_.load()) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  MidiService *midi = MidiService::GetInstance();
  int readPos = readPos_.load(std::memory_order_relaxed);
  int fill = fill_.load(std::memory_order_relaxed);
  int done = 0;
  int delivered = 0;
  while (done < len) {
    if (fill - readPos <= 0) {
      int size = 0;
      char *pcm = TakeQueued(size);
      if (!pcm) break;  // nothing queued: the rest is silence
      if (size > stagingCapacity_) size = stagingCapacity_;
      std::memcpy(staging_, pcm, static_cast<size_t>(size));
      readPos = 0;
      fill = size;
      const int slot = returnWrite_.load(std::memory_order_relaxed);
      const int next = (slot + 1) % RETURN_RING_SIZE;
      if (next != returnRead_.load(std::memory_order_acquire)) {
        returned_[slot] = pcm;
        returnWrite_.store(next, std::memory_order_release);
      } else {
        FreeQueued(pcm);  // cannot happen with 50 ring entries; never leak
      }
      // The buffer's first frame goes to the device at `done`.
      if (preBufferCountdown_ > 0)
        preBufferCountdown_--;
      else if (midi)
        midi->TriggerAt(deviceClock_.DueTime(firstFrame + done / 4));
      notifier_.Post();  // one more buffer will be rendered
      continue;
    }
    int n = fill - readPos;
    if (n > len - done) n = len - done;
    std::memcpy(stream + done, staging_ + readPos, static_cast<size_t>(n));
    readPos += n;
    done += n;
    delivered += n;
  }
  if (done < len) std::memset(stream + done, 0, static_cast<size_t>(len - done));
  readPos_.store(readPos, std::memory_order_relaxed);
  fill_.store(fill, std::memory_order_relaxed);
  bytesWritten_.fetch_add(delivered, std::memory_order_relaxed);
}

// The notifier thread, once per request.
void SDLAudioDriver::Cycle(void *self) {
  SDLAudioDriver *driver = static_cast<SDLAudioDriver *>(self);
  driver->FreeConsumed();
  if (!driver->paused_.load()) driver->OnNewBufferNeeded();
}

void SDLAudioDriver::FreeConsumed() {
  int slot = returnRead_.load(std::memory_order_relaxed);
  const int end = returnWrite_.load(std::memory_order_acquire);
  while (slot != end) {
    FreeQueued(returned_[slot]);
    returned_[slot] = nullptr;
    slot = (slot + 1) % RETURN_RING_SIZE;
  }
  returnRead_.store(slot, std::memory_order_release);
}

int SDLAudioDriver::GetPlayedBufferPercentage() {
  const int percent =
      PlayedPercentage(fill_.load(std::memory_order_relaxed), readPos_.load(std::memory_order_relaxed), deviceBytes_);
  return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

double SDLAudioDriver::GetStreamTime() { return StreamSeconds(bytesWritten_.load(std::memory_order_relaxed)); }
