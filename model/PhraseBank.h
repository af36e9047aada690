#pragma once

#include "engine/CommandList.h"
#include "foundation/FourCC.h"
#include "model/ChainBank.h"

#include <cstdint>

// 255 phrases of 16 steps; step s of phrase n is at index n * 16 + s.
// Notes 0x00-0x7F (0xFF none), instruments 0x00-0x8F (0xFF none), two
// command columns with 16-bit parameters ("----" and 0 when unset).
class PhraseBank {
public:
  PhraseBank();

  // Lowest free phrase, now marked used; NO_MORE_PHRASE (256) when none is
  // free, and then nothing changes.
  int GetNext();
  void SetUsed(int index);
  void ClearAllocation();

  // Empties one phrase (every column back to its initial content).
  void ClearPhrase(int index);

  unsigned char note[PHRASE_COUNT * STEPS_PER_PHRASE];
  unsigned char instr[PHRASE_COUNT * STEPS_PER_PHRASE];
  uint32_t cmd1[PHRASE_COUNT * STEPS_PER_PHRASE];
  unsigned short param1[PHRASE_COUNT * STEPS_PER_PHRASE];
  uint32_t cmd2[PHRASE_COUNT * STEPS_PER_PHRASE];
  unsigned short param2[PHRASE_COUNT * STEPS_PER_PHRASE];
  unsigned char isUsed[PHRASE_COUNT];
};
