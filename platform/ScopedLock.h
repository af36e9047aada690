#pragma once

// Holds a mutex locked for its own lifetime; unlocks only what it locked.
// Any mutex with `bool Lock()` and `void Unlock()` will do (SysMutex, or the
// SDL side's LazyMutex): a template, so that this layer needs neither.
template <class Mutex>
class ScopedLock {
public:
  explicit ScopedLock(Mutex &mutex) : mutex_(&mutex), locked_(mutex.Lock()) {}
  ~ScopedLock() {
    if (locked_) mutex_->Unlock();
  }
  bool Locked() const { return locked_; }

private:
  ScopedLock(const ScopedLock &) = delete;
  ScopedLock &operator=(const ScopedLock &) = delete;

  Mutex *mutex_;
  bool locked_;
};
