#pragma once

#include "foundation/ChannelCount.h"
#include "foundation/Persistent.h"
#include "foundation/T_Singleton.h"

// The channel to bus assignment, saved as an empty "MIXER" element: the
// assignment is always channel i -> bus i and nothing is written or read.
class Mixer : public T_Singleton<Mixer>, public Persistent {
public:
  Mixer();
  virtual ~Mixer();

  unsigned char GetBus(int channel) const { return channelBus_[channel]; }

  virtual void SaveContent(TiXmlNode *node);
  virtual void RestoreContent(TiXmlElement *element);

private:
  unsigned char channelBus_[SONG_CHANNEL_COUNT];
};
