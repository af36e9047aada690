#pragma once

#include "platform/EventManager.h"

#include <cstdint>
#include <cstring>

// An event manager that knows a handful of SDL key names, with SDL's codes.
class FakeEventManager : public EventManager {
public:
  int MainLoop() override { return 0; }
  void PostQuitMessage() override {}
  int GetKeyCode(const char *name) override {
    static const struct {
      const char *name;
      int code;
    } keys[] = {{"return", 13}, {"a", 97},     {"s", 115},     {"x", 120},   {"z", 122},
                {"up", 273},    {"down", 274}, {"right", 275}, {"left", 276}};
    for (const auto &k : keys)
      if (std::strcmp(k.name, name) == 0) return k.code;
    return -1;
  }
};

// Installs a FakeEventManager for the lifetime of the object.
class ScopedEventManager {
public:
  ScopedEventManager() : previous_(EventManager::GetInstance()) { EventManager::SetInstance(&manager); }
  ~ScopedEventManager() { EventManager::SetInstance(previous_); }
  FakeEventManager manager;

private:
  EventManager *previous_;
};

#include "foundation/I_Timer.h"
#include "foundation/System.h"
#include "platform/GUIWindow.h"
#include "platform/TimerService.h"

#include <atomic>
#include <mutex>
#include <vector>

// A timer that ticks only when the test says so.
class FakeTimer : public I_Timer {
public:
  void SetPeriod(float ms) override { period = ms; }
  bool Start() override {
    starts++;
    running = true;
    return true;
  }
  void Stop() override { running = false; }
  float GetPeriod() override { return period; }
  // One period elapsed; nothing when stopped, as with a removed timer.
  void Tick() {
    if (!running) return;
    SetChanged();
    NotifyObservers();
  }
  std::atomic<float> period{-1.0f};
  std::atomic<bool> running{false};
  std::atomic<int> starts{0};
};

// Hands out FakeTimers and remembers the last one.
class FakeTimerService : public TimerService {
public:
  I_Timer *CreateTimer() override { return last = new FakeTimer; }
  void TriggerCallback(int, void (*callback)()) override { callback(); }
  FakeTimer *last = nullptr;
};

// A system whose clock the test sets.
class FakeSystem : public System {
public:
  uint32_t GetClock() override { return clock; }
  int GetBatteryLevel() override { return 100; }
  void *Malloc(size_t size) override { return ::operator new(size); }
  void Free(void *block) override { ::operator delete(block); }
  void Memset(void *block, int value, size_t size) override { std::memset(block, value, size); }
  void Memcpy(void *d, const void *s, size_t size) override { std::memmove(d, s, size); }
  void PostQuitMessage() override {}
  size_t GetMemoryUsage() override { return 0; }
  std::atomic<uint32_t> clock{0};
};

// The application window as the dispatcher sees it: it records every event
// and keeps the mask of held buttons the way the real window does.
class RecordingWindow : public GUIWindow {
public:
  RecordingWindow() : GUIWindow(nullptr) {}
  void OnUpdate() override {}
  void ProcessEvent(const WindowEvent &event) override {
    std::lock_guard<std::mutex> guard(mutex);
    events.push_back(event);
    if (event.type == WINDOW_EVENT_BUTTON_PRESSED) mask |= 1u << event.value;
    if (event.type == WINDOW_EVENT_BUTTON_RELEASED) mask &= ~(1u << event.value);
  }
  std::vector<WindowEvent> Take() {
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<WindowEvent> taken;
    taken.swap(events);
    return taken;
  }
  unsigned Mask() {
    std::lock_guard<std::mutex> guard(mutex);
    return mask;
  }
  std::mutex mutex;
  std::vector<WindowEvent> events;
  unsigned mask = 0;
};
