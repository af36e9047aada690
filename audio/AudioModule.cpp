/*
 * Falls back on separate passes for gain and sum; when adding, buffer stays untouched until Render
 * has succeeded.
 */
#include "audio/AudioModule.h"

#include "foundation/BlockMath.h"

bool AudioModule::RenderMix(fixed *buffer, int samplecount, fixed gain, bool add, fixed *scratch) {
  fixed *target = add ? scratch : buffer;
  if (!Render(target, samplecount)) return false;
  if (gain != FIXED_ONE) BlockMath::Scale(target, 2 * samplecount, gain);
  if (add) BlockMath::Add(buffer, scratch, 2 * samplecount);
  return true;
}
