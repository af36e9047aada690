/*
 * Merges the audio settings at construction: the caller's defaults are copied first, then each
 * configuration key that is present replaces its field, so a derived class already finds the
 * merged values in settings_ when its Init runs.
 */
#include "audio/Audio.h"

#include "audio/AudioOut.h"
#include "foundation/Config.h"
#include "foundation/Trace.h"

#include <cstdlib>
#include <cstring>

Audio::Audio(const AudioSettings &defaults) : T_SimpleList<AudioOut>(true), settings_(defaults) {
  Config *config = Config::GetInstance();
  const char *value = config->GetValue("AUDIOAPI");
  if (value) settings_.audioAPI = value;
  value = config->GetValue("AUDIODEVICE");
  if (value) settings_.audioDevice = value;
  value = config->GetValue("AUDIOBUFFERSIZE");
  // A key that is present replaces the default even when it is no number: strtol gives 0 for "abc"
  // and 512 for "512x".
  if (value) settings_.bufferSize = static_cast<int>(std::strtol(value, nullptr, 10));
  value = config->GetValue("AUDIOPREBUFFERCOUNT");
  if (value) settings_.preBufferCount = static_cast<int>(std::strtol(value, nullptr, 10));

  Trace::Log("AUDIO", "Audio object initialised with");
  Trace::Log("AUDIO", "Api:%s", settings_.audioAPI.c_str());
  Trace::Log("AUDIO", "Device:%s", settings_.audioDevice.c_str());
  Trace::Log("AUDIO", "Buffer size:%d", settings_.bufferSize);
  Trace::Log("AUDIO", "Pre Buffer Count:%d", settings_.preBufferCount);
}

Audio::~Audio() {}

AudioOut *Audio::GetFirstOutput() { return GetFirst(); }
