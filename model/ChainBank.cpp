#include "model/ChainBank.h"

#include <cstring>

ChainBank::ChainBank() {
  memset(data, EMPTY_VALUE, sizeof(data));
  memset(transpose, 0, sizeof(transpose));
  ClearAllocation();
}

int ChainBank::GetNext() {
  for (int i = 0; i < CHAIN_COUNT; ++i) {
    if (!isUsed[i]) {
      isUsed[i] = 1;
      return i;
    }
  }
  return NO_MORE_CHAIN;
}

void ChainBank::SetUsed(int index) {
  if (index >= 0 && index < CHAIN_COUNT)
    isUsed[index] = 1;
}

void ChainBank::ClearAllocation() { memset(isUsed, 0, sizeof(isUsed)); }
