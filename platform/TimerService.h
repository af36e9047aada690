#pragma once

#include "foundation/I_Timer.h"
#include "foundation/T_Factory.h"

// Makes periodic timers and one-shot callbacks (the SDL implementation runs
// them on SDL's timer thread).
class TimerService : public T_Factory<TimerService> {
public:
  virtual ~TimerService() {}
  // A new timer, owned by the caller.
  virtual I_Timer *CreateTimer() = 0;
  // Calls the function once after the delay.
  virtual void TriggerCallback(int delayMs, void (*callback)()) = 0;
};
