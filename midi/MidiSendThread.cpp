#include "midi/MidiSendThread.h"

#include "midi/MidiClock.h"

#include <sched.h>
#include <unistd.h>

MidiSendThread::MidiSendThread(Send send, void *context)
    : send_(send), context_(context), clock_(nullptr), scheduled_(0), done_(0), timedSends_(0), lateSends_(0),
      latestNs_(0), hurry_(false), quit_(false), started_(false) {
  for (uint32_t i = 0; i < SLOTS; ++i) moments_[i].store(0, std::memory_order_relaxed);
}

MidiSendThread::~MidiSendThread() { Stop(); }

bool MidiSendThread::Start(MidiClock *clock) {
  if (IsStarted()) return true;
  if (sem_init(&semaphore_, 0, 0) != 0) return false;
  clock_ = clock;
  scheduled_.store(0, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  TakeTiming();
  hurry_.store(false);
  quit_.store(false);
  if (pthread_create(&thread_, nullptr, Main, this) != 0) {
    sem_destroy(&semaphore_);
    return false;
  }
  started_.store(true, std::memory_order_release);
  return true;
}

void MidiSendThread::Stop() {
  if (!IsStarted()) return;
  Drain();
  quit_.store(true);
  sem_post(&semaphore_);
  pthread_join(thread_, nullptr);
  sem_destroy(&semaphore_);
  started_.store(false, std::memory_order_release);
}

void MidiSendThread::Schedule(int64_t when) {
  const uint32_t slot = scheduled_.load(std::memory_order_relaxed);
  moments_[slot % SLOTS].store(when, std::memory_order_relaxed);
  // Release: the moment above, and everything the scheduling thread saw
  // before (the rendered tick's queue), reach the sending thread with the
  // count.
  scheduled_.store(slot + 1, std::memory_order_release);
  sem_post(&semaphore_);
}

void MidiSendThread::Drain() {
  if (!IsStarted()) return;
  hurry_.store(true);
  sem_post(&semaphore_);
  while (done_.load(std::memory_order_acquire) != scheduled_.load(std::memory_order_acquire)) usleep(200);
  hurry_.store(false);
}

MidiSendThread::Timing MidiSendThread::TakeTiming() {
  Timing timing;
  timing.sends = timedSends_.exchange(0, std::memory_order_relaxed);
  timing.late = lateSends_.exchange(0, std::memory_order_relaxed);
  timing.latestNs = latestNs_.exchange(0, std::memory_order_relaxed);
  return timing;
}

void MidiSendThread::Count(int64_t lateness) {
  timedSends_.fetch_add(1, std::memory_order_relaxed);
  if (lateness > LATE_NS) lateSends_.fetch_add(1, std::memory_order_relaxed);
  if (lateness > latestNs_.load(std::memory_order_relaxed)) latestNs_.store(lateness, std::memory_order_relaxed);
}

void *MidiSendThread::Main(void *self) {
  static_cast<MidiSendThread *>(self)->Loop();
  return nullptr;
}

void MidiSendThread::Loop() {
  // A send that waits for a processor behind other programs is late: the
  // thread asks for real-time scheduling (it sleeps nearly all the time)
  // and keeps the ordinary one where the system does not grant it.
  sched_param param;
  param.sched_priority = sched_get_priority_min(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  uint32_t done = 0;
  for (;;) {
    if (sem_wait(&semaphore_) != 0) continue;  // EINTR
    for (uint32_t scheduled = scheduled_.load(std::memory_order_acquire); done != scheduled;
         scheduled = scheduled_.load(std::memory_order_acquire)) {
      const int64_t when = moments_[done % SLOTS].load(std::memory_order_relaxed);
      // So far behind that the slot may hold a later moment: it is late.
      const bool stalled = scheduled - done >= SLOTS / 2;
      const bool timed = !hurry_.load();
      if (!stalled && timed && clock_->Now() < when) clock_->SleepUntil(when);
      if (timed) Count(clock_->Now() - when);
      send_(context_);
      ++done;
      // Release: what the send did (the queue it emptied) is seen by
      // whoever reads the count.
      done_.store(done, std::memory_order_release);
    }
    if (quit_.load()) break;
  }
}
