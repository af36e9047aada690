/*
 * Turns fractional tick lengths into whole frame counts by carrying the remainder between calls,
 * and announces new buffers to the observers.
 */
#include "audio/AudioOut.h"

#include "audio/AudioEvent.h"
#include "engine/SyncMaster.h"
#include "foundation/Trace.h"

namespace {
const AudioEvent NEW_BUFFER_EVENT(AET_NEW_BUFFER);
}

AudioOut::AudioOut() : AudioMixer("AudioOut"), sampleRemainder_(0.0f), boundLogged_(false) {}

AudioOut::~AudioOut() {}

int AudioOut::NextBufferFrames(float tickLength) {
  const float t = sampleRemainder_ + tickLength;
  // Anything below 10001 still truncates to at most 10000 frames. A NaN fails both comparisons and
  // ends as 0 frames below.
  if (t >= 0.0f && t < static_cast<float>(AUDIO_OUT_MAX_FRAMES + 1)) {
    const int frames = static_cast<int>(t);
    // A tick of 918.75 with 0.75 carried gives 919.5: 919 frames now, 0.5 kept.
    sampleRemainder_ = t - static_cast<float>(frames);
    return frames;
  }
  // Only a tempo outside the project's range (a hand-edited file) gets
  // here; the buffers hold AUDIO_OUT_MAX_FRAMES, so the tick is cut.
  if (!boundLogged_) {
    Trace::Error("Tick of %.0f frames does not fit the %d-frame audio buffers: cut", static_cast<double>(t),
                 AUDIO_OUT_MAX_FRAMES);
    boundLogged_ = true;
  }
  sampleRemainder_ = 0.0f;
  return t >= 0.0f ? AUDIO_OUT_MAX_FRAMES : 0;
}

int AudioOut::NextBufferFrames() { return NextBufferFrames(SyncMaster::GetInstance()->GetSamplesPerTick()); }

void AudioOut::NotifyNewBuffer() {
  SetChanged();
  NotifyObservers(const_cast<AudioEvent *>(&NEW_BUFFER_EVENT));
}
