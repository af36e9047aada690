/*
 * The scan restarts at index 0 on each call, so a low entry cleared later is reused first.
 */
#include "model/AllocationFlags.h"

int TakeFreeFlag(unsigned char *flags, int count, int none) {
  for (int i = 0; i < count; ++i) {
    if (!flags[i]) {
      flags[i] = 1;
      return i;
    }
  }
  return none;
}

void SetFlag(unsigned char *flags, int count, int index) {
  if (index >= 0 && index < count) flags[index] = 1;
}
