/*
 * Runs a callback on a separate thread, one call per semaphore post, so the posting thread never
 * waits for the work; Start creates the semaphore, so it must succeed before any Post.
 */
#include "audio/NotifierThread.h"

#include <unistd.h>

NotifierThread::NotifierThread(Cycle cycle, void *context)
    : cycle_(cycle), context_(context), quit_(false), busy_(false), started_(false) {}

NotifierThread::~NotifierThread() { Stop(); }

bool NotifierThread::Start() {
  if (started_) return true;
  if (sem_init(&semaphore_, 0, 0) != 0) return false;
  quit_.store(false);
  if (pthread_create(&thread_, nullptr, Main, this) != 0) {
    sem_destroy(&semaphore_);
    return false;
  }
  started_ = true;
  return true;
}

void NotifierThread::Stop() {
  if (!started_) return;
  quit_.store(true);
  // Wakes a thread blocked in sem_wait; quit_ is already set, so it leaves without another cycle,
  // even with requests still counted.
  sem_post(&semaphore_);
  pthread_join(thread_, nullptr);
  // Must follow the join: until then the loop may still be using the semaphore.
  sem_destroy(&semaphore_);
  started_ = false;
}

void NotifierThread::Settle() {
  if (!started_) return;
  while (busy_.load()) usleep(500);
  // Requests posted before the pause would render buffers nobody asked for
  // at the next start.
  while (sem_trywait(&semaphore_) == 0) {
  }
}

void *NotifierThread::Main(void *self) {
  static_cast<NotifierThread *>(self)->Loop();
  return nullptr;
}

void NotifierThread::Loop() {
  while (!quit_.load()) {
    if (sem_wait(&semaphore_) != 0) continue;  // EINTR
    if (quit_.load()) break;
    busy_.store(true);
    cycle_(context_);
    busy_.store(false);
  }
}
