#include "tools/InterruptGuard.h"

#include <cstring>

namespace {

std::atomic<bool> interrupted(false);
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Relaxed: the render loop only needs to see the flag eventually, and it
// guards no other data.
void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

InterruptGuard::InterruptGuard() {
  interrupted.store(false);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

const std::atomic<bool> &InterruptGuard::Flag() { return interrupted; }
