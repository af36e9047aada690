#pragma once

#include "audio/Audio.h"

// The handheld's audio system: one OSS output ("AUDIOAPI" "OSS").
class GP2XAudio : public Audio {
public:
  explicit GP2XAudio(const AudioSettings &defaults = AudioSettings());
  virtual ~GP2XAudio();

  virtual void Init();
  virtual void Close();
  virtual int GetMixerVolume();
  virtual void SetMixerVolume(int volume);
};
