#pragma once

#include "platform/TimerService.h"

// Timers and one-shot callbacks on SDL's timer thread (SDL's timer
// subsystem must be initialised).
class SDLTimerService : public TimerService {
public:
  I_Timer *CreateTimer() override;
  void TriggerCallback(int delayMs, void (*callback)()) override;
};
