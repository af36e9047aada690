#include "platform/sdl/SDLTimerService.h"

#include "platform/sdl/SDLTimer.h"

#include <SDL/SDL.h>

namespace {

// Calls the function once; returning 0 makes SDL drop the timer.
Uint32 CallOnce(Uint32, void *param) {
  void (*callback)() = reinterpret_cast<void (*)()>(param);
  callback();
  return 0;
}

}  // namespace

I_Timer *SDLTimerService::CreateTimer() { return new SDLTimer(); }

void SDLTimerService::TriggerCallback(int delayMs, void (*callback)()) {
  if (!callback) return;
  SDL_AddTimer(delayMs > 0 ? static_cast<Uint32>(delayMs) : 1, &CallOnce, reinterpret_cast<void *>(callback));
}
