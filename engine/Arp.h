#pragma once

#include "engine/I_SRPUpdater.h"

#include <cstdint>

// "ARPG": steps the pitch, one entry per table tick, through 0 and the four
// nibbles of the parameter (highest first) up to the last non-zero one.
class Arp : public I_SRPUpdater {
public:
  Arp();

  void Set(unsigned short parameter);
  // Only table ticks move the arpeggio.
  void Trigger(bool tableTick) override;
  void Apply(RenderParams &rp) override;

  unsigned char offsets[5];  // semitones
  unsigned char position;    // index into offsets
  unsigned char last;        // the highest index the arpeggio reaches
  int32_t factor;            // fixed
};
