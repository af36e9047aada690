#pragma once

#include <atomic>

struct SDL_mutex;

// A mutex created on first use. Lock is false (nothing locked) when the
// mutex cannot be created; the guarded code then runs unguarded. The first
// Lock may race with another thread's first Lock: creation is published
// with a compare-and-swap so that exactly one mutex is ever kept.
class LazyMutex {
public:
  LazyMutex() : mutex_(nullptr) {}
  ~LazyMutex();
  bool Lock();
  void Unlock();

private:
  LazyMutex(const LazyMutex &) = delete;
  LazyMutex &operator=(const LazyMutex &) = delete;

  std::atomic<SDL_mutex *> mutex_;
};
