#pragma once

#include "platform/LazyMutex.h"
#include "platform/SysMutex.h"

// Holds a mutex locked for its own lifetime; unlocks only what it locked.
class ScopedLock {
public:
  explicit ScopedLock(LazyMutex &mutex) : lazy_(&mutex), sys_(nullptr), locked_(mutex.Lock()) {}
  explicit ScopedLock(SysMutex &mutex) : lazy_(nullptr), sys_(&mutex), locked_(mutex.Lock()) {}
  ~ScopedLock() {
    if (!locked_) return;
    if (lazy_) lazy_->Unlock();
    if (sys_) sys_->Unlock();
  }
  bool Locked() const { return locked_; }

private:
  ScopedLock(const ScopedLock &) = delete;
  ScopedLock &operator=(const ScopedLock &) = delete;

  LazyMutex *lazy_;
  SysMutex *sys_;
  bool locked_;
};
