#pragma once

#include "audio/AudioDriver.h"
#include "audio/DeviceClock.h"
#include "audio/NotifierThread.h"

#include <pthread.h>
#include <atomic>
#include <cstdint>

// The handheld's OSS driver: the DSP device ("GP2X_DSP", default
// "/dev/dsp") and its mixer ("GP2X_MIXER", default "/dev/mixer").
//
// Two threads, started by the constructor when the DSP opened:
// - the writer (highest priority of its policy) moves PCM from the ring to
//   the device one fragment at a time, through a staging buffer that absorbs
//   the mismatch between tick-sized buffers and fragments; for every buffer
//   it takes it posts the semaphore, and once the four silent pre-buffers
//   are through it tells the MidiService the moment the buffer's first
//   frame plays: after what the device still holds (its own delay, when it
//   tells it) and the staged bytes before the buffer.
//   With nothing queued it writes silence and posts nothing. Paused (from
//   the start and after StopDriver) it writes nothing.
// - the notifier waits on the semaphore and runs one per-buffer cycle per
//   post (OnNewBufferNeeded).
// A DSP that does not open makes InitDriver fail and starts no thread; a
// write that fails is logged once and paced at the fragment's playing time,
// so the sequencer never runs at CPU speed.
class GP2XAudioDriver : public AudioDriver {
public:
  explicit GP2XAudioDriver(const AudioSettings &settings);
  virtual ~GP2XAudioDriver();

  virtual bool InitDriver();
  virtual void CloseDriver();
  virtual bool StartDriver();
  // Pauses the writer and waits until neither thread is in the middle of a
  // fragment or a cycle. Call without the mixer lock held.
  virtual void StopDriver();
  virtual bool Interlaced() { return true; }
  virtual int GetPlayedBufferPercentage();
  virtual double GetStreamTime();
  virtual int GetSampleRate() { return 44100; }

  void SetVolume(int volume);
  int GetVolume() const { return volume_; }
  int GetFragSize() const { return fragSize_; }

private:
  static void Cycle(void *self);
  static void *WriterMain(void *self);
  void WriterLoop();
  void WriteFragment();
  // When the buffer just taken starts playing: `stagedBytes` go to the
  // device before it.
  int64_t BufferMoment(int stagedBytes);
  bool WriteToDevice(const char *data, int size);
  void ApplyMixerVolume();

  int fragSize_;
  char *stagingRaw_;
  char *staging_;
  char *silence_;
  std::atomic<int> readPos_;
  std::atomic<int> fill_;
  int volume_;
  int preBufferCountdown_;
  std::atomic<int> bytesWritten_;
  int64_t framesToDevice_;   // the writer's: every frame written, silence too
  DeviceClock deviceClock_;  // the writer's

  int dspFd_;
  int mixerFd_;
  NotifierThread notifier_;
  std::atomic<bool> quit_;  // the writer's
  std::atomic<bool> paused_;
  // Set by the writer while it works on a fragment; StopDriver waits for it
  // to be clear after raising `paused_` (sequentially consistent, so one
  // side always sees the other).
  std::atomic<bool> writerBusy_;
  bool writeFailed_;
  bool threadsStarted_;
  pthread_t writer_;
};
