#pragma once

#include "platform/SysProcessFactory.h"

// POSIX threads (detached: a SysThread reports its end through IsFinished)
// and POSIX semaphores.
class UnixProcessFactory : public SysProcessFactory {
public:
  bool BeginThread(SysThread &thread) override;
  SysSemaphore *CreateNewSemaphore(int initialCount) override;
};
