#pragma once

#include "audio/AudioMixer.h"

// One bus of the mixer service (ten of them, plus the master bus that holds
// them). It adds nothing to AudioMixer.
class MixBus : public AudioMixer {
public:
  MixBus() : AudioMixer("bus") {}
};
