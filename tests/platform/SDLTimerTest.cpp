#include "platform/HeadlessPlatform.h"
#include "platform/sdl/SDLTimer.h"
#include "platform/sdl/SDLTimerService.h"
#include "support/SDLThreadSanitizer.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

class TickCounter : public I_Observer {
public:
  void Update(Observable &, void *data) override {
    EXPECT_EQ(data, nullptr);
    ticks++;
  }
  std::atomic<int> ticks{0};
};

// Polls for up to two seconds: the test asserts that something happens,
// never how fast.
bool WaitFor(const std::function<bool()> &condition) {
  for (int i = 0; i < 400 && !condition(); i++) SDL_Delay(5);
  return condition();
}

class SDLTimerTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_Quit(); }
};

}  // namespace

TEST_F(SDLTimerTest, PeriodKeepsWholeMillisecondsAndEveryTickHandsItBack) {
  std::unique_ptr<I_Timer> owned(SDLTimerService().CreateTimer());
  SDLTimer &timer = static_cast<SDLTimer &>(*owned);
  EXPECT_EQ(timer.GetPeriod(), -1.0f);
  EXPECT_FALSE(timer.Start());  // no period yet: nothing starts
  EXPECT_EQ(timer.GetTimerId(), nullptr);

  TickCounter counter;
  timer.AddObserver(counter);
  timer.SetPeriod(20.7f);
  EXPECT_EQ(timer.GetPeriod(), 20.0f);
  ASSERT_TRUE(timer.Start());
  for (int i = 0; i < 5; i++) EXPECT_EQ(timer.Tick(), 20u);  // 20.7 ms ticks every 20 ms
  EXPECT_EQ(counter.ticks.load(), 5);

  // A new period takes effect at the next tick, on the same SDL timer.
  SDL_TimerID id = timer.GetTimerId();
  timer.SetPeriod(35.2f);
  EXPECT_EQ(timer.Tick(), 35u);
  EXPECT_EQ(timer.GetTimerId(), id);
  EXPECT_TRUE(timer.IsRunning());

  timer.Stop();
  EXPECT_EQ(timer.Tick(), 0u);  // stopped: SDL drops it, observers hear nothing
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.GetTimerId(), nullptr);
}

TEST_F(SDLTimerTest, RunsOnSDLsThreadAndCanBeStartedAgain) {
  SDLTimer timer;
  TickCounter counter;
  timer.AddObserver(counter);
  timer.SetPeriod(10.0f);
  ASSERT_TRUE(timer.Start());
  ASSERT_TRUE(WaitFor([&] { return counter.ticks.load() >= 3; }));
  timer.Stop();
  SDL_Delay(50);  // a tick already under way may still finish
  int stopped = counter.ticks.load();
  SDL_Delay(60);
  EXPECT_EQ(counter.ticks.load(), stopped);

  ASSERT_TRUE(timer.Start());
  EXPECT_TRUE(WaitFor([&] { return counter.ticks.load() >= stopped + 2; }));
}

TEST_F(SDLTimerTest, StartingARunningTimerReplacesItsSDLTimer) {
  SDLTimer timer;
  TickCounter counter;
  timer.AddObserver(counter);
  timer.SetPeriod(10.0f);
  ASSERT_TRUE(timer.Start());
  SDL_TimerID first = timer.GetTimerId();
  ASSERT_TRUE(timer.Start());
  SDL_TimerID second = timer.GetTimerId();
  EXPECT_NE(first, second);
  // The first SDL timer is gone already; only the second one is left.
  EXPECT_EQ(SDL_RemoveTimer(first), SDL_FALSE);
  EXPECT_TRUE(WaitFor([&] { return counter.ticks.load() >= 2; }));
  timer.Stop();
  EXPECT_EQ(SDL_RemoveTimer(second), SDL_FALSE);
}

namespace {
std::atomic<int> oneShots{0};
}

TEST_F(SDLTimerTest, TriggerCallbackCallsTheFunctionOnce) {
  SDLTimerService service;
  service.TriggerCallback(10, [] { oneShots++; });
  ASSERT_TRUE(WaitFor([] { return oneShots.load() == 1; }));
  SDL_Delay(60);
  EXPECT_EQ(oneShots.load(), 1);
}

TEST_F(SDLTimerTest, DeletingATimerWhileItTicksWaitsForTheTick) {
  // The observer holds the tick for a while; the destructor must not free
  // the timer under it.
  class SlowObserver : public I_Observer {
  public:
    void Update(Observable &, void *) override {
      entered = true;
      SDL_Delay(30);
      left = true;
    }
    std::atomic<bool> entered{false}, left{false};
  } slow;
  SDLTimer *timer = new SDLTimer();
  timer->AddObserver(slow);
  timer->SetPeriod(10.0f);
  ASSERT_TRUE(timer->Start());
  ASSERT_TRUE(WaitFor([&] { return slow.entered.load(); }));
  delete timer;
  EXPECT_TRUE(slow.left.load());
}
