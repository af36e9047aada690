#include "platform/SysThread.h"

#include "platform/SysProcessFactory.h"

bool SysThread::Start() {
  SysProcessFactory *factory = SysProcessFactory::GetInstance();
  if (!factory) return false;
  // The flags are cleared here, before the thread exists, and not when it
  // begins to run: a stop requested between Start and the first instruction
  // of the new thread must not be lost, or the caller waiting for the
  // thread to finish would wait forever.
  terminationRequested_.store(false);
  finished_.store(false);
  return factory->BeginThread(*this);
}

void SysThread::Run() {
  Execute();
  finished_.store(true);
}
