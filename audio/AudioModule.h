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

  // Render as seen from a mixer: each value v reaches buffer as
  // fp_mul(v, gain) (unity leaves it as it is), stored, or added with
  // wrap-around when `add` is set. False, with nothing added, when nothing
  // was produced. scratch holds 2 * samplecount values for a node that
  // renders apart first, as this default does; a node that can take the
  // gain and the sum into its own pass overrides it, so that a voice is
  // mixed while its frames are at hand instead of in passes of its own.
  virtual bool RenderMix(fixed *buffer, int samplecount, fixed gain, bool add, fixed *scratch);
};
