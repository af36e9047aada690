#pragma once

// Included once by each test program that starts SDL's own threads.
//
// SDL 1.2 starts its timer thread before it creates the mutex that thread
// locks, so the thread sanitizer sees the mutex's creation race with its
// first use. That is inside SDL and harmless (the thread locks nothing
// until a timer exists); every other race is still reported.
extern "C" const char *__tsan_default_suppressions() { return "race:SDL_CreateMutex\n"; }
