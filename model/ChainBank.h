#pragma once

// 255 chains of 16 steps; step s of chain n is at index n * 16 + s.
// The arrays live as long as the song and never move, so the views and the
// player keep direct pointers into them.

static const int CHAIN_COUNT = 255;
static const int PHRASE_COUNT = 255;
static const int STEPS_PER_CHAIN = 16;
static const int STEPS_PER_PHRASE = 16;

// A chain, phrase or table byte that holds nothing.
static const unsigned char EMPTY_VALUE = 0xFF;

// What GetNext returns when every chain (or phrase) is taken.
static const int NO_MORE_CHAIN = 256;
static const int NO_MORE_PHRASE = 256;

class ChainBank {
public:
  ChainBank();

  // Lowest free chain, now marked used; NO_MORE_CHAIN (256) when none is
  // free, and then nothing changes.
  int GetNext();
  void SetUsed(int index);
  void ClearAllocation();

  unsigned char data[CHAIN_COUNT * STEPS_PER_CHAIN];       // phrase numbers
  unsigned char transpose[CHAIN_COUNT * STEPS_PER_CHAIN];  // added modulo 256
  unsigned char isUsed[CHAIN_COUNT];
};
