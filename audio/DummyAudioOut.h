#pragma once

#include "audio/AudioOut.h"
#include "platform/SysThread.h"

class DummyAudioOut;

// Drives a DummyAudioOut: one per-buffer cycle, then a 1 ms pause, until
// asked to end.
class DummyOutThread : public SysThread {
public:
  explicit DummyOutThread(DummyAudioOut &out) : out_(out) {}
  virtual void Execute();

private:
  DummyAudioOut &out_;
};

// The silent output of the offline render modes: renders each buffer and
// discards it (the mixer nodes that render to file still write it), as fast
// as the render thread goes.
//
// Per-buffer step for callers that drive the render themselves (the
// headless renderer, tests): construct it with `threaded` false (the
// MixerService does so after SetOfflineThread(false)); Start then starts no
// thread and each Step runs one per-buffer cycle on the calling thread,
// exactly what one iteration of the render thread does, without the pause.
class DummyAudioOut : public AudioOut {
public:
  explicit DummyAudioOut(bool threaded = true);
  virtual ~DummyAudioOut();

  virtual bool Init();
  virtual void Close();
  virtual bool Start();
  // Asks the thread to end and waits for it. Call without the mixer lock
  // held.
  virtual void Stop();
  virtual void Trigger();
  virtual bool Clipped() { return false; }
  virtual int GetPlayedBufferPercentage() { return 0; }
  virtual std::string GetAudioAPI() { return "Internal"; }
  virtual std::string GetAudioDevice() { return "Dummy"; }
  virtual int GetAudioBufferSize() { return 0; }
  virtual int GetAudioRequestedBufferSize() { return 0; }
  virtual int GetAudioPreBufferCount() { return 0; }
  virtual double GetStreamTime() { return 0.0; }

  // One per-buffer cycle: the observers are told a buffer is needed (the
  // MixerService ticks the player and calls Trigger).
  void Step() { NotifyNewBuffer(); }

private:
  bool threaded_;
  DummyOutThread *thread_;
  fixed *mixBuffer_;
};
