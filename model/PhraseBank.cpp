#include "model/PhraseBank.h"

#include <cstring>

PhraseBank::PhraseBank() {
  for (int p = 0; p < PHRASE_COUNT; ++p)
    ClearPhrase(p);
  ClearAllocation();
}

void PhraseBank::ClearPhrase(int index) {
  if (index < 0 || index >= PHRASE_COUNT)
    return;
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

int PhraseBank::GetNext() {
  for (int i = 0; i < PHRASE_COUNT; ++i) {
    if (!isUsed[i]) {
      isUsed[i] = 1;
      return i;
    }
  }
  return NO_MORE_PHRASE;
}

void PhraseBank::SetUsed(int index) {
  if (index >= 0 && index < PHRASE_COUNT)
    isUsed[index] = 1;
}

void PhraseBank::ClearAllocation() { memset(isUsed, 0, sizeof(isUsed)); }
