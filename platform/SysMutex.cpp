/*
 * Records in ok_ whether the recursive pthread mutex could be built, and checks it before each
 * later call, so a failed mutex is never touched.
 */
#include "platform/SysMutex.h"

SysMutex::SysMutex() : ok_(false) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return;
  if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0) ok_ = pthread_mutex_init(&mutex_, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
}

SysMutex::~SysMutex() {
  if (ok_) pthread_mutex_destroy(&mutex_);
}

bool SysMutex::Lock() { return ok_ && pthread_mutex_lock(&mutex_) == 0; }

void SysMutex::Unlock() {
  if (ok_) pthread_mutex_unlock(&mutex_);
}
