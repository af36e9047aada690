/*
 * Starts every chain empty and free; allocation touches only the flags, so GetNext and
 * ClearAllocation leave a chain's steps and transposes unchanged.
 */
#include "model/ChainBank.h"

#include "model/AllocationFlags.h"

#include <cstring>

ChainBank::ChainBank() {
  memset(data, EMPTY_VALUE, sizeof(data));
  memset(transpose, 0, sizeof(transpose));
  ClearAllocation();
}

int ChainBank::GetNext() { return TakeFreeFlag(isUsed, CHAIN_COUNT, NO_MORE_CHAIN); }

void ChainBank::SetUsed(int index) { SetFlag(isUsed, CHAIN_COUNT, index); }

void ChainBank::ClearAllocation() { memset(isUsed, 0, sizeof(isUsed)); }
