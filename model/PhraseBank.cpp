/*
 * Keeps phrase steps in parallel arrays, each phrase owning STEPS_PER_PHRASE consecutive entries,
 * with isUsed recording which phrase numbers are taken.
 */
#include "model/PhraseBank.h"

#include "model/AllocationFlags.h"

#include <cstring>

PhraseBank::PhraseBank() {
  for (int p = 0; p < PHRASE_COUNT; ++p) ClearPhrase(p);
  ClearAllocation();
}

void PhraseBank::ClearPhrase(int index) {
  if (index < 0 || index >= PHRASE_COUNT) return;
  const int base = index * STEPS_PER_PHRASE;
  for (int s = base; s < base + STEPS_PER_PHRASE; ++s) {
    note[s] = EMPTY_VALUE;
    instr[s] = EMPTY_VALUE;
    cmd1[s] = CMD_NONE;
    param1[s] = 0;
    cmd2[s] = CMD_NONE;
    param2[s] = 0;
  }
}

int PhraseBank::GetNext() { return TakeFreeFlag(isUsed, PHRASE_COUNT, NO_MORE_PHRASE); }

void PhraseBank::SetUsed(int index) { SetFlag(isUsed, PHRASE_COUNT, index); }

// Frees the phrase numbers only; the steps keep their contents until ClearPhrase.
void PhraseBank::ClearAllocation() { memset(isUsed, 0, sizeof(isUsed)); }
