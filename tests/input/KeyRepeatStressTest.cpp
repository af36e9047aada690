// Releases racing the repeat timer's ticks (run under ThreadSanitizer by
// `make tsan`): the window must never be left holding a released button.
#include "input/EventDispatcher.h"
#include "input/InputCommands.h"

#include "InputFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Keeps the held mask as the application window does, and counts presses
// of UP that arrive while UP is released and the main thread is not the
// one pressing it: a repeat delivered after its release.
class MaskWindow : public GUIWindow {
public:
  MaskWindow() : GUIWindow(nullptr) {}
  void OnUpdate() override {}
  void ProcessEvent(const WindowEvent &event) override {
    // A repeat of LEFT comes first in a tick: lingering over it leaves the
    // main thread time to release UP before the same tick repeats UP.
    if (std::this_thread::get_id() == ticker && event.value == BUTTON_LEFT)
      for (int i = 0; i < 200; i++) std::this_thread::yield();
    std::lock_guard<std::mutex> guard(mutex);
    const unsigned flag = 1u << event.value;
    if (event.type == WINDOW_EVENT_BUTTON_PRESSED) {
      if (event.value == BUTTON_UP && !(mask & flag) && !pressing) lateRepeats++;
      mask |= flag;
    } else if (event.type == WINDOW_EVENT_BUTTON_RELEASED) {
      mask &= ~flag;
    }
  }
  std::mutex mutex;
  unsigned mask = 0;
  int lateRepeats = 0;
  std::atomic<bool> pressing{false};
  std::thread::id ticker;
};

// A timer that ticks as fast as a thread can call it, even when stopped:
// a real timer's tick may already be on its way when Stop is called.
class RacingTimer : public FakeTimer {
public:
  void TickAnyway() {
    SetChanged();
    NotifyObservers();
  }
};

class RacingTimerService : public TimerService {
public:
  I_Timer *CreateTimer() override { return timer = new RacingTimer; }
  void TriggerCallback(int, void (*)()) override {}
  RacingTimer *timer = nullptr;
};

TEST(KeyRepeatStressTest, ReleasesRacingTicksNeverLeaveABitSet) {
  static FakeSystem system;
  static RacingTimerService timers;
  System::Install(&system);
  TimerService::Install(&timers);
  EventDispatcher dispatcher;
  ASSERT_NE(timers.timer, nullptr);
  MaskWindow window;

  std::atomic<bool> stop{false};
  std::atomic<int> ticks{0};
  std::thread ticker([&] {
    while (!stop.load()) {
      timers.timer->TickAnyway();
      ticks++;
    }
  });
  while (ticks.load() == 0) std::this_thread::yield();
  window.ticker = ticker.get_id();
  dispatcher.SetWindow(&window);
  // LEFT stays held so that ticks keep finding something to repeat.
  dispatcher.Execute(CMD_EVENT_LEFT, 1.0f);
  for (int i = 0; i < 5000 || ticks.load() < 5000; i++) {
    window.pressing = true;
    dispatcher.Execute(CMD_EVENT_UP, 1.0f);
    window.pressing = false;
    dispatcher.Execute(CMD_EVENT_UP, 0.0f);
    if (i % 1000 == 0) {
      std::lock_guard<std::mutex> guard(window.mutex);
      ASSERT_EQ(window.mask & EPBM_UP, 0u) << i;
    }
  }
  dispatcher.Execute(CMD_EVENT_LEFT, 0.0f);
  stop = true;
  ticker.join();
  dispatcher.SetWindow(nullptr);

  std::lock_guard<std::mutex> guard(window.mutex);
  EXPECT_EQ(window.mask, 0u);
  EXPECT_EQ(window.lateRepeats, 0);
  EXPECT_EQ(dispatcher.GetPressedMask(), 0u);
}

}  // namespace
