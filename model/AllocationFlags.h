#pragma once

// The allocation flags of the chain and phrase banks: one byte per entry,
// 0 free and 1 used, read directly by the views and the tools.

// Sets the lowest clear flag of flags[0..count) and returns its index;
// returns `none` and changes nothing when every flag is set.
int TakeFreeFlag(unsigned char *flags, int count, int none);

// Sets flags[index]; an index outside 0..count-1 changes nothing, so that a
// number taken from a file can never write past the flags.
void SetFlag(unsigned char *flags, int count, int index);
