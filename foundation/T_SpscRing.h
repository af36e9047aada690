#pragma once

#include <atomic>
#include <cstddef>

// A bounded ring between exactly one producer thread and one consumer
// thread, with no lock and no allocation after construction. A push into a
// full ring fails (the producer decides what a lost item costs); a pop from
// an empty one fails.
//
// Each index is written by one side only. The writer of an index publishes
// it with release after touching the slot; the other side reads it with
// acquire before touching the slot, so a slot is never read before it is
// filled nor refilled before it is read. A side reads its own index
// relaxed: nobody else writes it.
template <class T, size_t N>
class T_SpscRing {
public:
  static constexpr size_t CAPACITY = N;

  T_SpscRing() : head_(0), tail_(0) {}

  // Producer only.
  bool Push(const T &item) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t next = (tail + 1) % SLOTS;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = item;
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer only: the oldest item.
  bool Pop(T &item) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = slots_[head];
    head_.store((head + 1) % SLOTS, std::memory_order_release);
    return true;
  }

private:
  T_SpscRing(const T_SpscRing &) = delete;
  T_SpscRing &operator=(const T_SpscRing &) = delete;

  // One slot stays empty so that full and empty differ.
  static constexpr size_t SLOTS = N + 1;
  T slots_[SLOTS];
  std::atomic<size_t> head_;  // next slot to read; written by the consumer
  std::atomic<size_t> tail_;  // next slot to write; written by the producer
};
