#pragma once

#include "foundation/T_Factory.h"

class SysThread;

// A counting semaphore. Nothing in the program needs one yet; the factory
// makes them for the platforms that will.
class SysSemaphore {
public:
  virtual ~SysSemaphore() {}
  virtual void Wait() = 0;
  virtual void Post() = 0;
};

// Starts background threads (installed at start-up like the other platform
// services).
class SysProcessFactory : public T_Factory<SysProcessFactory> {
public:
  virtual ~SysProcessFactory() {}
  // Runs thread.Run() on a new thread; true when it was started. The thread
  // object must outlive the thread.
  virtual bool BeginThread(SysThread &thread) = 0;
  // A new semaphore with the given count, owned by the caller; null when it
  // cannot be made.
  virtual SysSemaphore *CreateNewSemaphore(int initialCount) = 0;
};
