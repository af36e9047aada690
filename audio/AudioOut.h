#pragma once

#include "audio/AudioMixer.h"
#include "foundation/Observable.h"

#include <string>

// Frames the output's mix and PCM buffers hold; a longer tick is cut to it.
static const int AUDIO_OUT_MAX_FRAMES = 10000;

// The conversion of a mix value to 16 bits, shared by the output and the
// WAV writer: above 0x3FFF8000 gives 32767, below -0x40000000 gives -32768
// (both set `clipped`), anything else is shifted down by 15 (arithmetic).
inline short FixedToPcm16(fixed v, bool &clipped) {
  if (v > 0x3FFF8000) {
    clipped = true;
    return 32767;
  }
  if (v < -0x40000000) {
    clipped = true;
    return -32768;
  }
  return static_cast<short>(v >> 15);
}

// The root of the audio graph. Its observers are told AET_NEW_BUFFER just
// before each buffer is rendered (the MixerService runs the per-buffer cycle
// on it). One buffer is exactly one sequencer tick long.
class AudioOut : public AudioMixer, public Observable {
public:
  AudioOut();
  virtual ~AudioOut();

  virtual bool Init() = 0;
  virtual void Close() = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;

  // Renders one buffer of the graph and hands it on.
  virtual void Trigger() = 0;
  virtual bool Clipped() = 0;
  virtual int GetPlayedBufferPercentage() = 0;
  // The buffers the device asked for and did not get in time, since the
  // output was made; 0 for an output without a device.
  virtual unsigned GetDroppedBuffers() { return 0; }
  virtual std::string GetAudioAPI() = 0;
  virtual std::string GetAudioDevice() = 0;
  virtual int GetAudioBufferSize() = 0;
  virtual int GetAudioRequestedBufferSize() = 0;
  virtual int GetAudioPreBufferCount() = 0;
  virtual double GetStreamTime() = 0;

  // Frames of the next buffer for a tick of `tickLength` frames: the
  // fractional rest is carried from buffer to buffer, so buffers alternate
  // between the floor and the ceiling of the tick and average exactly to it
  // (918, 919, 919, 919 at 120 BPM). A tick that does not fit the output's
  // buffers (or a nonsensical length) is bounded to 0..AUDIO_OUT_MAX_FRAMES,
  // logged once.
  int NextBufferFrames(float tickLength);
  // The frames of the next buffer for the current tempo (SyncMaster).
  int NextBufferFrames();
  void ResetFrameRemainder() { sampleRemainder_ = 0.0f; }

  // Tells the observers that a buffer is about to be rendered.
  void NotifyNewBuffer();

private:
  float sampleRemainder_;
  bool boundLogged_;
};
