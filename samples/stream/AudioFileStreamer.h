#pragma once

#include "audio/AudioModule.h"
#include "foundation/Path.h"

#include <atomic>

class WavFile;

// Plays a WAV file straight from disk, for pre-listening in the sample
// import dialog. PlayerMixer owns the only instance and places it in bus 8.
//
// StartStreaming and StopStreaming run on the user-interface thread (under
// the mixer lock, which the dialogs hold while they handle a button) and
// only set what Render reads at the start of the next buffer; Render runs on
// the audio thread and is the only place that opens, reads or closes the
// file.
class AudioFileStreamer : public AudioModule {
public:
  AudioFileStreamer();
  ~AudioFileStreamer() override;

  bool StartStreaming(const Path &path);
  void StopStreaming();
  bool Render(fixed *buffer, int samplecount) override;

private:
  AudioFileStreamer(const AudioFileStreamer &) = delete;
  AudioFileStreamer &operator=(const AudioFileStreamer &) = delete;

  std::atomic<bool> playing_;
  Path path_;
  std::atomic<bool> newStream_;
  WavFile *wav_;
  int position_;  // frames streamed so far
  int shift_;     // pre-listen attenuation, as a right shift
};
