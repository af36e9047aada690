#include "audio/Mixer.h"

Mixer::Mixer() : Persistent("MIXER") {
  for (int i = 0; i < SONG_CHANNEL_COUNT; ++i) channelBus_[i] = static_cast<unsigned char>(i);
}

Mixer::~Mixer() {}

// The assignment is fixed (channel i plays on bus i): the element is written
// empty and nothing is read back.
void Mixer::SaveContent(TiXmlNode *) {}

void Mixer::RestoreContent(TiXmlElement *) {}
