#pragma once

#include <atomic>
#include <csignal>

// Catches SIGINT and SIGTERM for its lifetime and puts the previous
// handlers back afterwards. A signal only sets Flag(): the render loop ends
// after the buffer it is rendering, so the files are finalised as at a
// "STOP". One guard at a time.
class InterruptGuard {
public:
  InterruptGuard();
  ~InterruptGuard();

  // Cleared by the constructor; set by the signals.
  static const std::atomic<bool> &Flag();

private:
  InterruptGuard(const InterruptGuard &) = delete;
  InterruptGuard &operator=(const InterruptGuard &) = delete;

  struct sigaction oldInt_;
  struct sigaction oldTerm_;
};
