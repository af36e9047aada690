#pragma once

#include "foundation/I_Timer.h"

#include <SDL/SDL.h>

#include <atomic>

// A periodic timer on SDL's timer thread. The period is kept in whole
// milliseconds; each tick notifies the observers and hands SDL the next
// interval, so a SetPeriod while running takes effect from the next tick
// without restarting the timer.
//
// Threads: SetPeriod, Start and Stop come from any thread (the key repeat
// calls them from its own ticks); the tick runs on SDL's timer thread.
class SDLTimer : public I_Timer {
public:
  SDLTimer();
  // Stops the timer and waits for a tick still running on the timer thread,
  // unless it is that tick which deletes the timer.
  ~SDLTimer() override;

  void SetPeriod(float milliseconds) override;
  // Starting a running timer replaces its SDL timer: there is never more
  // than one per SDLTimer.
  bool Start() override;
  void Stop() override;
  float GetPeriod() override;

  // One tick: notifies the observers and returns the next interval in
  // milliseconds, 0 (SDL drops the timer) when the timer was stopped.
  uint32_t Tick();

  SDL_TimerID GetTimerId() const { return timerId_.load(); }
  bool IsRunning() const { return running_.load(); }
  uint32_t GetStartTime() const { return startTime_; }

private:
  SDLTimer(const SDLTimer &) = delete;
  SDLTimer &operator=(const SDLTimer &) = delete;

  static Uint32 Callback(Uint32 interval, void *param);

  std::atomic<float> period_;
  std::atomic<float> carry_;
  std::atomic<SDL_TimerID> timerId_;
  uint32_t startTime_;
  std::atomic<bool> running_;
  // Ticks under way on the timer thread, and that thread's id.
  std::atomic<int> ticking_;
  std::atomic<Uint32> tickThread_;
};
