#pragma once

#include "foundation/System.h"

// The Linux implementation of System: time of day for the clock, the C heap,
// the handheld's battery device when one was opened, and a quit request
// forwarded to the event loop's handler.
//
// Headless programs (tests, the renderer) use it as it is: with no battery
// device the level is -1 (no battery information), and with no quit
// handler a quit request only raises a flag that QuitRequested reports.
//
// Boot, MainLoop and Shutdown are the program's start-up, loop and end.
// They need the input, audio and MIDI layers and are therefore built into
// the upper platform library (GPSDLSystemBoot.cpp), not with the rest.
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

  // Installs the platform objects and services, starts SDL and the event
  // manager, maps the handheld's buttons and opens the battery device.
  // False only when SDL cannot be initialised.
  static bool Boot(int argc, char **argv);
  // The key mapping, the volume buttons, then the event loop until a quit.
  static void MainLoop();
  // Releases the audio system and closes the battery device.
  static void Shutdown();

  // The event loop installs the function that ends it (null: flag only).
  static void SetQuitHandler(void (*handler)());
  static bool QuitRequested();

  // Opens the primary battery device read-only, or when that fails the
  // fallback (stored even when it fails too), as start-up does.
  static void OpenBatteryDevice(const char *primary = "/dev/batt", const char *fallback = "/dev/mmsp2adc");
  static void CloseBatteryDevice();
  // The battery device opened at start-up: its descriptor (or -1) and
  // whether the primary device was missing, in which case the level is
  // never read: it stays at 100 while the fallback is open, and is -1 when
  // neither device opened. `stepCounter` is the sequencer's step count: the device is
  // read at most once per step, and not at all while the count equals the
  // step of the last reading (0 at start; with no counter the count is 0).
  static void SetBatteryDevice(int fd, bool primaryMissing);
  static void SetStepCounter(unsigned (*stepCounter)());
  // 650..700 raw maps onto 0..100 %, clamped.
  static constexpr int NO_BATTERY = -1;
  static int BatteryPercent(unsigned raw);

  // The clock arithmetic of GetClock: seconds and microseconds of the time
  // of day against the seconds of the first reading.
  static uint32_t ClockValue(long seconds, long microseconds, long clockBase);
};
