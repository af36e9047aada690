#pragma once

#include "foundation/Fixed.h"

// A node of the audio graph. Audio inside the graph is interleaved stereo
// `fixed` (left first): a buffer of n frames is 2n values, 8n bytes.
//
// Render runs on the audio thread, with the mixer lock held.
class AudioModule {
public:
  virtual ~AudioModule() {}

  // Writes `samplecount` stereo frames into buffer and returns true, or
  // leaves the buffer untouched and returns false (nothing produced).
  virtual bool Render(fixed *buffer, int samplecount) = 0;
};
