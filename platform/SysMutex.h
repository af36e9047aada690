#pragma once

#include <pthread.h>

// A recursive mutex made at construction (the mixer's lock is taken again
// by code that already holds it). Lock is false when the mutex could not be
// made, in which case nothing is locked.
class SysMutex {
public:
  SysMutex();
  ~SysMutex();
  bool Lock();
  void Unlock();

private:
  SysMutex(const SysMutex &) = delete;
  SysMutex &operator=(const SysMutex &) = delete;

  pthread_mutex_t mutex_;
  bool ok_;
};
