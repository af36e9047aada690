#include "audio/sdl/SDLAudio.h"

#include "audio/AudioOutDriver.h"
#include "audio/GP2XAudio.h"
#include "audio/sdl/SDLAudioDriver.h"
#include "foundation/Config.h"

#include <cstring>

SDLAudio::SDLAudio(const AudioSettings &defaults) : Audio(defaults) {}

SDLAudio::~SDLAudio() {}

void SDLAudio::Init() { Insert(new AudioOutDriver(new SDLAudioDriver(settings_))); }

void SDLAudio::Close() {
  for (Node *node = FirstNode(); node; node = node->next) node->item->Close();
}

// Defined here rather than with the rest of Audio so that a program that
// never asks for the platform's audio (the headless renderer) links no SDL.
Audio *Audio::CreateForPlatform(const AudioSettings &defaults) {
  const char *api = Config::GetInstance()->GetValue("AUDIOAPI");
  if (api && !std::strcmp(api, "OSS")) return new GP2XAudio(defaults);
  return new SDLAudio(defaults);
}
