#pragma once

#include <atomic>

// A value one thread writes and others read without a lock, where a reader
// only needs some recent value, never a torn one, and orders nothing else by
// it (a play position shown on screen one tick late is fine). Reads and
// writes are relaxed atomics; otherwise it is used like a plain T.
template <typename T>
class RelaxedAtomic {
public:
  RelaxedAtomic(T value = T()) : value_(value) {}
  RelaxedAtomic(const RelaxedAtomic &) = delete;

  RelaxedAtomic &operator=(T value) {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }
  RelaxedAtomic &operator=(const RelaxedAtomic &other) { return *this = other.Load(); }
  operator T() const { return Load(); }

  T Load() const { return value_.load(std::memory_order_relaxed); }

private:
  std::atomic<T> value_;
};
