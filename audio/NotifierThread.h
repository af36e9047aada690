#pragma once

#include <pthread.h>
#include <semaphore.h>
#include <atomic>

// The notifier thread of a device driver. A counting semaphore counts the
// buffers the device side asked for: each Post (one per buffer it took, one
// at the start of a run) makes the thread run `cycle` once, and the cycle
// renders and queues one tick. The thread itself does nothing else.
//
// Post may be called from any thread, the SDL callback included (it only
// posts the semaphore). Start, Stop and Settle belong to the thread that
// drives the driver.
class NotifierThread {
public:
  typedef void (*Cycle)(void *context);

  NotifierThread(Cycle cycle, void *context);
  ~NotifierThread();

  // Creates the semaphore (count 0) and the thread; false when either
  // fails (nothing is left behind then).
  bool Start();
  // Ends the thread (a cycle in progress finishes first) and destroys the
  // semaphore. Nothing when not started.
  void Stop();
  bool IsStarted() const { return started_; }

  void Post() { sem_post(&semaphore_); }

  // Waits until no cycle runs, then drops the requests not served yet.
  // The caller has first made sure that nothing posts any more and that a
  // cycle that starts from now on does nothing (the drivers' paused flag,
  // read by the cycle after the thread has marked itself busy: both
  // sequentially consistent, so one side always sees the other).
  void Settle();

private:
  NotifierThread(const NotifierThread &) = delete;
  NotifierThread &operator=(const NotifierThread &) = delete;

  static void *Main(void *self);
  void Loop();

  Cycle cycle_;
  void *context_;
  sem_t semaphore_;
  std::atomic<bool> quit_;
  std::atomic<bool> busy_;
  bool started_;
  pthread_t thread_;
};
