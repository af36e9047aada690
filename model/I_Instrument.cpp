/*
 * Mixes one rendered tick into a bus through the virtual Render, going through scratch when adding
 * so that the sum already in buffer survives.
 */
#include "model/I_Instrument.h"

#include "foundation/BlockMath.h"

bool I_Instrument::RenderMix(int channel, fixed *buffer, int size, bool tableTick, fixed gain, bool add,
                             fixed *scratch) {
  fixed *target = add ? scratch : buffer;
  if (!Render(channel, target, size, tableTick)) return false;
  if (gain != FIXED_ONE) BlockMath::Scale(target, 2 * size, gain);
  if (add) BlockMath::Add(buffer, scratch, 2 * size);
  return true;
}
