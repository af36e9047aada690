/*
 * Creates the SDL mutex on the first Lock; until then Unlock does nothing.
 */
#include "platform/sdl/LazyMutex.h"

#include <SDL.h>

LazyMutex::~LazyMutex() {
  SDL_mutex *m = mutex_.load();
  if (m) SDL_DestroyMutex(m);
}

bool LazyMutex::Lock() {
  SDL_mutex *m = mutex_.load(std::memory_order_acquire);
  if (!m) {
    SDL_mutex *created = SDL_CreateMutex();
    if (!created) return false;
    SDL_mutex *expected = nullptr;
    if (mutex_.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) {
      m = created;
    } else {
      // Another thread published first: the failed exchange left its mutex in `expected`, so this
      // one is destroyed unused.
      SDL_DestroyMutex(created);
      m = expected;
    }
  }
  return SDL_mutexP(m) == 0;
}

void LazyMutex::Unlock() {
  SDL_mutex *m = mutex_.load(std::memory_order_acquire);
  if (m) SDL_mutexV(m);
}
