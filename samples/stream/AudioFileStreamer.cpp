#include "samples/stream/AudioFileStreamer.h"

#include "foundation/Config.h"
#include "foundation/Trace.h"
#include "samples/WavFile.h"

#include <cstdlib>
#include <cstring>

AudioFileStreamer::AudioFileStreamer()
    : playing_(false), path_(""), newStream_(false), wav_(nullptr), position_(0), shift_(1) {}

AudioFileStreamer::~AudioFileStreamer() { delete wav_; }

bool AudioFileStreamer::StartStreaming(const Path &path) {
  Trace::Debug("Starting to stream %s", path.GetPath().c_str());
  path_ = path;
  const char *attenuation = Config::GetInstance()->GetValue("PRELISTENATTENUATION");
  int shift = attenuation ? atoi(attenuation) : 1;
  // The value is a shift amount: the render shifts by one more, so -1 plays
  // at full scale and nothing below it is a defined shift; past 30 every
  // sample is shifted out anyway.
  if (shift < -1) shift = -1;
  if (shift > 30) shift = 30;
  shift_ = shift;
  Trace::Debug("Streaming shift is %d", shift_);
  // newStream first: Render must never see playing without the switch.
  newStream_.store(true, std::memory_order_release);
  playing_.store(true, std::memory_order_release);
  return true;
}

void AudioFileStreamer::StopStreaming() {
  playing_.store(false, std::memory_order_release);
  Trace::Debug("Streaming stopped");
}

bool AudioFileStreamer::Render(fixed *buffer, int samplecount) {
  if (!playing_.load(std::memory_order_acquire)) {
    if (wav_) {
      delete wav_;
      wav_ = nullptr;
    }
    return false;
  }
  if (newStream_.exchange(false, std::memory_order_acq_rel)) {
    delete wav_;
    wav_ = nullptr;
  }
  if (!wav_) {
    wav_ = WavFile::Open(path_);
    if (!wav_) {
      Trace::Error("Failed to open streaming of %s", path_.GetPath().c_str());
      playing_.store(false, std::memory_order_release);
      return false;
    }
    position_ = 0;
  }
  if (samplecount < 0) samplecount = 0;

  const int size = wav_->GetSize(-1);
  int count = samplecount;
  if (position_ + samplecount >= size) {
    Trace::Debug("Reached the end of %d samples", size);
    playing_.store(false, std::memory_order_release);
    count = size - position_;
    memset(buffer, 0, sizeof(fixed) * 2 * samplecount);
  }
  if (count > 0 && !wav_->Load(position_, count)) {
    // A file that shrank or failed under us: play what was zeroed and stop.
    playing_.store(false, std::memory_order_release);
    memset(buffer, 0, sizeof(fixed) * 2 * samplecount);
    return true;
  }

  const short *samples = wav_->GetSampleBuffer(-1);
  const int channels = wav_->GetChannelCount(-1);
  const int shift = shift_ + 1;
  fixed *out = buffer;
  for (int i = 0; i < count; i++) {
    const short *frame = samples + i * channels;
    fixed left = i2fp(frame[0] >> shift);
    fixed right = channels == 2 ? i2fp(frame[1] >> shift) : left;
    *out++ = left;
    *out++ = right;
  }
  position_ += count;
  return true;
}
