#pragma once

#include "audio/AudioSettings.h"
#include "foundation/T_Factory.h"
#include "foundation/T_SimpleList.h"

class AudioOut;

// The audio system of the platform: owns the outputs (the list deletes
// them). The platform installs one instance at start-up; Init creates the
// outputs (and opens the devices), Close closes every output.
class Audio : public T_Factory<Audio>, public T_SimpleList<AudioOut> {
public:
  // Reads "AUDIOAPI", "AUDIODEVICE", "AUDIOBUFFERSIZE" and
  // "AUDIOPREBUFFERCOUNT" over the defaults given, and traces them.
  explicit Audio(const AudioSettings &defaults = AudioSettings());
  virtual ~Audio();

  virtual void Init() = 0;
  virtual void Close() = 0;
  virtual int GetSampleRate() { return 44100; }
  virtual int GetMixerVolume() { return 100; }
  virtual void SetMixerVolume(int) {}

  // The audio system start-up installs: the handheld's OSS one when
  // "AUDIOAPI" is "OSS", this platform's SDL one otherwise.
  static Audio *CreateForPlatform(const AudioSettings &defaults = AudioSettings());

  // The first output, or null.
  AudioOut *GetFirstOutput();
  const AudioSettings &GetSettings() const { return settings_; }

protected:
  AudioSettings settings_;
};
