#pragma once

#include "foundation/System.h"

// The installed System with the clock and the battery set by the test;
// everything else goes to the system that was installed before. Installed
// for as long as the object lives.
class FakeSystem : public System {
public:
  FakeSystem() : clock(0), battery(-1), real_(System::GetInstance()) { System::Install(this); }
  ~FakeSystem() override { System::Install(real_); }
  FakeSystem(const FakeSystem &) = delete;
  FakeSystem &operator=(const FakeSystem &) = delete;

  uint32_t GetClock() override { return clock; }
  int GetBatteryLevel() override { return battery; }
  void *Malloc(size_t size) override { return real_->Malloc(size); }
  void Free(void *block) override { real_->Free(block); }
  void Memset(void *block, int value, size_t size) override { real_->Memset(block, value, size); }
  void Memcpy(void *destination, const void *source, size_t size) override { real_->Memcpy(destination, source, size); }
  void PostQuitMessage() override { real_->PostQuitMessage(); }
  size_t GetMemoryUsage() override { return real_->GetMemoryUsage(); }

  uint32_t clock;
  int battery;  // -1: not known

private:
  System *real_;
};
