#include "platform/sdl/SDLTimer.h"

#include "foundation/System.h"

SDLTimer::SDLTimer()
    : period_(-1.0f), carry_(0.0f), timerId_(nullptr), startTime_(0), running_(false), ticking_(0), tickThread_(0) {}

SDLTimer::~SDLTimer() {
  Stop();
  // SDL calls a tick without holding its own lock: one may still be
  // notifying this timer's observers after Stop has removed it.
  if (ticking_.load() > 0 && tickThread_.load() != SDL_ThreadID()) {
    while (ticking_.load() > 0) SDL_Delay(1);
  }
}

void SDLTimer::SetPeriod(float milliseconds) {
  period_.store(static_cast<float>(static_cast<int>(milliseconds)));
  carry_.store(0.0f);
}

float SDLTimer::GetPeriod() { return period_.load(); }

bool SDLTimer::Start() {
  float period = period_.load();
  if (!(period > 0.0f)) return running_.load();
  int n = static_cast<int>(period);
  carry_.store(period - static_cast<float>(n));
  running_.store(true);
  // The new timer is added before the old one is removed, so that the two
  // ids cannot coincide.
  SDL_TimerID fresh = SDL_AddTimer(static_cast<Uint32>(n), &SDLTimer::Callback, this);
  SDL_TimerID previous = timerId_.exchange(fresh);
  if (previous) SDL_RemoveTimer(previous);
  System *system = System::GetInstance();
  startTime_ = system ? system->GetClock() : 0;
  if (!fresh) running_.store(false);
  return fresh != nullptr;
}

void SDLTimer::Stop() {
  running_.store(false);
  SDL_TimerID id = timerId_.exchange(nullptr);
  if (id) SDL_RemoveTimer(id);
}

uint32_t SDLTimer::Tick() {
  if (!running_.load()) return 0;
  SetChanged();
  NotifyObservers();
  float x = carry_.load() + period_.load();
  uint32_t next = x > 0.0f ? static_cast<uint32_t>(x) : 0;
  carry_.store(x - static_cast<float>(next));
  // An observer may have stopped the timer meanwhile.
  return running_.load() ? next : 0;
}

Uint32 SDLTimer::Callback(Uint32, void *param) {
  SDLTimer *timer = static_cast<SDLTimer *>(param);
  timer->tickThread_.store(SDL_ThreadID());
  timer->ticking_.fetch_add(1);
  Uint32 next = timer->Tick();
  timer->ticking_.fetch_sub(1);
  return next;
}
