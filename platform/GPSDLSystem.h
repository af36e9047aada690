#pragma once

#include "platform/System.h"

// The Linux implementation of System: time of day for the clock, the C heap,
// the handheld's battery device when one was opened, and a quit request
// forwarded to the event loop's handler.
//
// Headless programs (tests, the renderer) use it as it is: with no battery
// device the level stays at 100, and with no quit handler a quit request
// only raises a flag that QuitRequested reports.
class GPSDLSystem : public System {
public:
  GPSDLSystem();
  ~GPSDLSystem() override;

  uint32_t GetClock() override;
  int GetBatteryLevel() override;
  void *Malloc(size_t size) override;
  void Free(void *block) override;
  void Memset(void *block, int value, size_t size) override;
  void Memcpy(void *destination, const void *source, size_t size) override;
  void PostQuitMessage() override;
  size_t GetMemoryUsage() override;

  // The event loop installs the function that ends it (null: flag only).
  static void SetQuitHandler(void (*handler)());
  static bool QuitRequested();

  // The battery device opened at start-up: its descriptor (or -1) and
  // whether the primary device was missing, in which case the level is
  // never read. `stepCounter` is the sequencer's step count: the device is
  // read at most once per step, and not at all while the count equals the
  // step of the last reading (0 at start; with no counter the count is 0).
  static void SetBatteryDevice(int fd, bool primaryMissing);
  static void SetStepCounter(unsigned (*stepCounter)());
  // 650..700 raw maps onto 0..100 %, clamped.
  static int BatteryPercent(unsigned raw);

  // The clock arithmetic of GetClock: seconds and microseconds of the time
  // of day against the seconds of the first reading.
  static uint32_t ClockValue(long seconds, long microseconds, long clockBase);
};
