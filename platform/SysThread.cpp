#include "platform/SysThread.h"

#include "platform/SysProcessFactory.h"

bool SysThread::Start() {
  SysProcessFactory *factory = SysProcessFactory::GetInstance();
  return factory && factory->BeginThread(*this);
}

void SysThread::Run() {
  terminationRequested_.store(false);
  finished_.store(false);
  Execute();
  finished_.store(true);
}
