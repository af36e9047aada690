#pragma once

#include <pthread.h>
#include <semaphore.h>
#include <atomic>
#include <cstdint>

class MidiClock;

// The thread that sends the MIDI of each played tick at the moment the
// tick's audio reaches the output. The audio device's thread schedules one
// send per buffer that starts playing, with the moment that buffer's first
// frame is due (Schedule: two atomic stores and a semaphore post; no lock,
// nothing allocated, no system call but the post). This thread sleeps until
// that moment (an absolute sleep on the clock it was started with) and then
// runs `send` once.
//
// Sends run one at a time, in the order they were scheduled, and none is
// ever left out: one whose moment has passed (a slow port, a loaded
// machine) runs at once, without a sleep.
class MidiSendThread {
public:
  typedef void (*Send)(void *context);

  MidiSendThread(Send send, void *context);
  ~MidiSendThread();

  // Creates the semaphore and the thread; false when either fails (nothing
  // is left behind then). Nothing when started already.
  bool Start(MidiClock *clock);
  // Drains, then ends the thread. Nothing when not started.
  void Stop();
  bool IsStarted() const { return started_.load(std::memory_order_acquire); }

  // One send at `when` (on the thread's clock). One scheduling thread at a
  // time, while started.
  void Schedule(int64_t when);

  // Runs every send scheduled so far, at once (the audio they went with
  // has stopped), and returns when none is left; a sleep in progress ends
  // first. Call once nothing schedules any more.
  void Drain();

  // How punctual the sends were: those run at their moment (a drain's are
  // not counted), how many ran more than LATE_NS after it, and the latest.
  struct Timing {
    uint32_t sends;
    uint32_t late;
    int64_t latestNs;
  };
  static const int64_t LATE_NS = 1000000;
  // Since the previous call (or Start); after a Drain.
  Timing TakeTiming();

private:
  MidiSendThread(const MidiSendThread &) = delete;
  MidiSendThread &operator=(const MidiSendThread &) = delete;

  static void *Main(void *self);
  void Loop();
  void Count(int64_t lateness);

  // More than the twenty MIDI queues: the scheduling side never runs this
  // far ahead of the sending side unless the thread is stalled, and then
  // everything is late and goes at once anyway.
  static const uint32_t SLOTS = 64;

  Send send_;
  void *context_;
  MidiClock *clock_;
  std::atomic<int64_t> moments_[SLOTS];
  std::atomic<uint32_t> scheduled_;   // written by the scheduling thread
  std::atomic<uint32_t> done_;        // written by this thread
  std::atomic<uint32_t> timedSends_;  // written by this thread
  std::atomic<uint32_t> lateSends_;   // written by this thread
  std::atomic<int64_t> latestNs_;     // written by this thread
  std::atomic<bool> hurry_;
  std::atomic<bool> quit_;
  std::atomic<bool> started_;
  sem_t semaphore_;
  pthread_t thread_;
};
