#pragma once

#include "audio/AudioSettings.h"
#include "foundation/Observable.h"

#include <atomic>

static const int AUDIO_POOL_SIZE = 50;

// The device side of an output: a 50-entry ring of queued 16-bit PCM buffers
// between the thread that renders (producer: AddBuffer) and the thread that
// feeds the device (consumer). Each queued buffer is a heap copy; a non-null
// entry is the hand-over signal, and a non-null entry at the write index is
// the overrun condition. No lock is used: the pointer is published with
// release and taken with acquire.
//
// Observers (the AudioOutDriver) are told AET_NEW_BUFFER each time the
// device side wants one more buffer rendered.
class AudioDriver : public Observable {
public:
  explicit AudioDriver(const AudioSettings &settings);
  virtual ~AudioDriver();

  // Clears the ring, inactive, then InitDriver.
  virtual bool Init();
  virtual void Close();
  // Active; frees whatever is still queued, both indices 0; StartDriver.
  virtual bool Start();
  virtual void Stop();

  virtual bool InitDriver() = 0;
  virtual void CloseDriver() = 0;
  virtual bool StartDriver() = 0;
  virtual void StopDriver() = 0;
  // Whether the device wants left/right interleaved data.
  virtual bool Interlaced() = 0;
  virtual int GetPlayedBufferPercentage() = 0;
  virtual double GetStreamTime() = 0;
  virtual int GetSampleRate() = 0;

  // Producer side: queues a copy of n stereo frames. Dropped while inactive.
  // When the next entry has not been consumed yet, "Audio overrun, please
  // report": that queued buffer and the new one are both dropped and the
  // write index stays.
  void AddBuffer(const short *pcm, int frames);
  // Tells the observers that a new buffer is needed.
  void OnNewBufferNeeded();

  const AudioSettings &GetSettings() const { return settings_; }
  // The times the device side asked for a buffer while active and none
  // was queued: it played silence instead. Never reset; any thread.
  unsigned GetDroppedBuffers() const { return dropped_.load(std::memory_order_relaxed); }
  bool IsActive() const { return active_.load(std::memory_order_acquire); }

protected:
  // Consumer side, for the device thread of a driver. Takes the buffer at
  // the read index (the entry is cleared and the index advanced) and returns
  // its PCM with its size in bytes, or null when nothing is queued. The
  // caller owns the buffer and frees it with FreeQueued. The entry is taken
  // by an atomic exchange, so an overrun on the producer side can never free
  // a buffer the device side is reading.
  char *TakeQueued(int &size);
  static void FreeQueued(char *pcm);
  // Frees every queued buffer; both indices 0. Only while the device side
  // does not run.
  void ClearPool();

  // Queues the silent buffers every device run starts with (4 of 500
  // frames, about 45 ms): the device has something to play while the first
  // tick renders. The drivers count them down and tell the MidiService only
  // about the rendered buffers that follow.
  static const int PRE_BUFFER_COUNT = 4;
  void QueuePreBuffers();

  // How much of the staged data the device side has played:
  // 100 - 100 * (fill - readPos - unit) / (fill - unit), in integer
  // division, with `unit` the bytes the device takes at a time; 0 when
  // fill <= unit (nothing staged beyond one unit).
  static int PlayedPercentage(int fill, int readPos, int unit);
  // Seconds of 44100 Hz 16-bit stereo in `bytes`: (bytes / 4) / 44100.
  static double StreamSeconds(long long bytes) { return static_cast<double>(bytes / 4) / 44100.0; }

  AudioSettings settings_;

private:
  // Each entry points to a heap block that starts with its own size, so that
  // nothing but the pointer is shared between the two threads.
  std::atomic<bool> active_;
  std::atomic<unsigned> dropped_;
  std::atomic<char *> pool_[AUDIO_POOL_SIZE];
  int writeIndex_;  // producer only
  int readIndex_;   // consumer only
};
