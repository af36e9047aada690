#pragma once

#include "foundation/T_Factory.h"

#include <cstddef>
#include <cstdint>

// The platform's system services, reached through the one installed
// instance (System::GetInstance, null before start-up installs it).
class System : public T_Factory<System> {
public:
  virtual ~System() {}
  // Milliseconds since the first reading, 32 bits, wrapping.
  virtual uint32_t GetClock() = 0;
  // Percentage 0-100.
  virtual int GetBatteryLevel() = 0;
  virtual void *Malloc(size_t size) = 0;
  virtual void Free(void *block) = 0;
  virtual void Memset(void *block, int value, size_t size) = 0;
  // Safe for overlapping blocks (the audio driver moves the unplayed rest of
  // its staging buffer to the front with it).
  virtual void Memcpy(void *destination, const void *source, size_t size) = 0;
  virtual void PostQuitMessage() = 0;
  // Bytes currently allocated from the heap.
  virtual size_t GetMemoryUsage() = 0;
};
