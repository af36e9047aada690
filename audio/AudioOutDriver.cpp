/*
 * Renders one tick of the graph per Trigger and queues it on the driver as 16-bit PCM. In the
 * other direction, the driver's events arrive in Update and go on to this output's own observers.
 * Init allocates the two work buffers and Close frees them, so Trigger does nothing before the
 * first or after the second.
 */
#include "audio/AudioOutDriver.h"

#include "audio/AudioDriver.h"
#include "foundation/BlockMath.h"

#include <cstdlib>
#include <cstring>

AudioOutDriver::AudioOutDriver(AudioDriver *driver)
    : driver_(driver), clipped_(false), hasSound_(false), mixBuffer_(nullptr), outBuffer_(nullptr), frameCount_(0) {
  driver_->AddObserver(static_cast<I_Observer *>(this));
}

AudioOutDriver::~AudioOutDriver() {
  // Must precede the delete, since the driver is the object being observed.
  driver_->RemoveObserver(static_cast<I_Observer *>(this));
  delete driver_;
  std::free(mixBuffer_);
  std::free(outBuffer_);
}

bool AudioOutDriver::Init() {
  // Allocated only when absent, so a repeated Init keeps the buffers, and one left over from a
  // half-failed Init is used again.
  if (!mixBuffer_) mixBuffer_ = static_cast<fixed *>(std::malloc(sizeof(fixed) * 2 * AUDIO_OUT_MAX_FRAMES));
  if (!outBuffer_) outBuffer_ = static_cast<short *>(std::malloc(sizeof(short) * 2 * AUDIO_OUT_MAX_FRAMES));
  if (!mixBuffer_ || !outBuffer_) return false;
  return driver_->Init();
}

void AudioOutDriver::Close() {
  driver_->Close();
  std::free(mixBuffer_);
  std::free(outBuffer_);
  // Nulled so that the destructor does not free them again and Init allocates anew.
  mixBuffer_ = nullptr;
  outBuffer_ = nullptr;
}

bool AudioOutDriver::Start() {
  frameCount_ = 0;
  clipped_ = false;
  return driver_->Start();
}

void AudioOutDriver::Stop() { driver_->Stop(); }

void AudioOutDriver::ConvertToPcm(const fixed *mix, short *pcm, int frames, bool interlaced, bool &clipped) {
  if (interlaced) {
    // The mix is already in left, right order, so one pass converts all 2 * frames values. The
    // flag is only raised here; clearing it is the caller's part.
    if (frames > 0 && BlockMath::ToPcm16(mix, pcm, 2 * frames)) clipped = true;
    return;
  }
  // With 3 frames, the left values land in pcm[0] to pcm[2] and the right ones in pcm[3] to
  // pcm[5].
  for (int i = 0; i < frames; ++i) {
    pcm[i] = FixedToPcm16(mix[2 * i], clipped);
    pcm[frames + i] = FixedToPcm16(mix[2 * i + 1], clipped);
  }
}

void AudioOutDriver::Trigger() {
  if (!mixBuffer_ || !outBuffer_) return;
  const int frames = NextBufferFrames();
  frameCount_ = frames;
  // Cleared for each buffer, so Clipped() tells about the latest one only.
  clipped_ = false;
  hasSound_ = Render(mixBuffer_, frames);
  // A Render that returns false has not filled the mix buffer, which may still hold an earlier
  // tick, so zeros are queued instead.
  if (!hasSound_)
    std::memset(outBuffer_, 0, static_cast<size_t>(frames) * 4);
  else
    ConvertToPcm(mixBuffer_, outBuffer_, frames, driver_->Interlaced(), clipped_);
  // The driver queues a copy, so outBuffer_ is free for the next tick.
  driver_->AddBuffer(outBuffer_, frames);
}

int AudioOutDriver::GetPlayedBufferPercentage() { return driver_->GetPlayedBufferPercentage(); }

unsigned AudioOutDriver::GetDroppedBuffers() { return driver_->GetDroppedBuffers(); }
std::string AudioOutDriver::GetAudioAPI() { return driver_->GetSettings().audioAPI; }
std::string AudioOutDriver::GetAudioDevice() { return driver_->GetSettings().audioDevice; }
int AudioOutDriver::GetAudioBufferSize() { return driver_->GetSettings().bufferSize; }
int AudioOutDriver::GetAudioRequestedBufferSize() { return driver_->GetSettings().bufferSize; }
int AudioOutDriver::GetAudioPreBufferCount() { return driver_->GetSettings().preBufferCount; }
double AudioOutDriver::GetStreamTime() { return driver_->GetStreamTime(); }

void AudioOutDriver::Update(Observable &, void *data) {
  SetChanged();
  NotifyObservers(data);
}
