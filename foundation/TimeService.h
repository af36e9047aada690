#pragma once

#include "foundation/T_Singleton.h"

#include <cstdint>

// Elapsed time since the service was created, from the System clock
// (milliseconds, 32 bits, wrapping). A negative difference is taken as one
// wrap of the clock.
class TimeService : public T_Singleton<TimeService> {
public:
  TimeService();
  // Seconds since creation.
  double GetTime();
  // Blocks the calling thread.
  void Sleep(int milliseconds);

  // The elapsed-seconds arithmetic, kept apart so that the wrap is testable.
  static double Elapsed(uint32_t startTime, uint32_t now);

private:
  uint32_t startTime_;
};
