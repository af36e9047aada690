#pragma once

#include "audio/Audio.h"

// This platform's audio system: one output on SDL 1.2's audio device.
class SDLAudio : public Audio {
public:
  explicit SDLAudio(const AudioSettings &defaults = AudioSettings());
  virtual ~SDLAudio();

  virtual void Init();
  virtual void Close();
};
