#pragma once

#include "foundation/Observable.h"

// A periodic timer: every period it calls SetChanged and NotifyObservers on
// itself, on the timer's own thread (observers hand work over safely).
// Created through the TimerService; owned by whoever created it.
class I_Timer : public Observable {
public:
  virtual ~I_Timer() {}
  virtual void SetPeriod(float milliseconds) = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual float GetPeriod() = 0;
};
