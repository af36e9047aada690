/*
 * Init inserts one AudioOutDriver, built over an SDLAudioDriver with the stored settings; Close
 * walks the node list closing the items.
 */
#include "audio/SDLAudio.h"

#include "audio/AudioOutDriver.h"
#include "audio/SDLAudioDriver.h"

SDLAudio::SDLAudio(const AudioSettings &defaults) : Audio(defaults) {}

SDLAudio::~SDLAudio() {}

void SDLAudio::Init() { Insert(new AudioOutDriver(new SDLAudioDriver(settings_))); }

void SDLAudio::Close() {
  for (Node *node = FirstNode(); node; node = node->next) node->item->Close();
}
