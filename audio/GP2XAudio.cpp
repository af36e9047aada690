/*
 * Init builds one output, an AudioOutDriver around a GP2XAudioDriver, and the volume calls reach
 * the device's mixer through that first list entry.
 */
#include "audio/GP2XAudio.h"

#include "audio/AudioOutDriver.h"
#include "audio/GP2XAudioDriver.h"

GP2XAudio::GP2XAudio(const AudioSettings &defaults) : Audio(defaults) {}

GP2XAudio::~GP2XAudio() {}

void GP2XAudio::Init() {
  AudioSettings settings;
  Insert(new AudioOutDriver(new GP2XAudioDriver(settings)));
}

void GP2XAudio::Close() {
  for (Node *node = FirstNode(); node; node = node->next) node->item->Close();
}

int GP2XAudio::GetMixerVolume() {
  AudioOutDriver *out = static_cast<AudioOutDriver *>(GetFirst());
  // The unchecked casts rely on Init's entry being first; with no entry the volume reads 0.
  return out ? static_cast<GP2XAudioDriver *>(out->GetDriver())->GetVolume() : 0;
}

void GP2XAudio::SetMixerVolume(int volume) {
  AudioOutDriver *out = static_cast<AudioOutDriver *>(GetFirst());
  if (out) static_cast<GP2XAudioDriver *>(out->GetDriver())->SetVolume(volume);
}
