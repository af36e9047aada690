#pragma once

#include "audio/AudioDriver.h"
#include "audio/DeviceClock.h"
#include "audio/DevicePacer.h"
#include "audio/NotifierThread.h"

#include <atomic>
#include <cstdint>

// This platform's driver: SDL 1.2's audio device at 44100 Hz, signed 16-bit
// stereo (SDL converts if the device wants something else).
//
// The pipeline is the handheld's: the SDL callback (SDL's audio thread) only
// copies queued PCM through a staging buffer into the device's buffer, with
// silence when the ring is empty, and for every buffer it takes it posts the
// semaphore and tells the MidiService the moment that buffer's first frame
// plays (TriggerAt: the service's sending thread writes the tick's MIDI
// then). The callback never renders, allocates, frees or locks: the buffers
// it takes go back to the notifier thread through a small single-producer
// ring. The notifier thread waits on the semaphore; per post it frees the
// buffers handed back and runs one per-buffer cycle (OnNewBufferNeeded).
//
// The moments come from the frames handed to the device: the callback runs
// when the device wants the next device buffer, one buffer before it plays
// it (SDL 1.2 tells no latency of its own), and a frame plays the stream
// before it later than that, smoothed by a DeviceClock.
//
// Runs headless with SDL_AUDIODRIVER=dummy or disk. The dummy device keeps
// no time of its own, so the callback paces it (DevicePacer); the disk one
// runs as fast as SDL_DISKAUDIODELAY lets it, for writing files. A device that cannot be
// opened makes InitDriver fail (logged with SDL's reason).
class SDLAudioDriver : public AudioDriver {
public:
  explicit SDLAudioDriver(const AudioSettings &settings);
  virtual ~SDLAudioDriver();

  // Opens the device (it runs from then on, silent until StartDriver) and
  // starts the notifier thread.
  virtual bool InitDriver();
  // Stops the thread and closes the device.
  virtual void CloseDriver();
  virtual bool StartDriver();
  // Silences the callback and waits for a cycle in progress to end. Call
  // without the mixer lock held.
  virtual void StopDriver();
  virtual bool Interlaced() { return true; }
  virtual int GetPlayedBufferPercentage();
  virtual double GetStreamTime();
  virtual int GetSampleRate() { return 44100; }

  // Frames per device buffer: "AUDIOBUFFERSIZE" when it is within 256..8192
  // (rounded down to a power of two), else 1024.
  int GetDeviceFrames() const { return deviceFrames_; }
  // Whether the open device keeps no time of its own (SDL's dummy one), so
  // that the callback paces it.
  bool IsPaced() const { return paced_; }

private:
  static void Callback(void *self, unsigned char *stream, int len);
  static void Cycle(void *self);
  void Fill(unsigned char *stream, int len);
  void FreeConsumed();

  static const int RETURN_RING_SIZE = 64;  // more than the 50 ring entries

  int deviceFrames_;
  int deviceBytes_;
  bool opened_;
  bool ownsSubsystem_;
  char *staging_;
  int stagingCapacity_;
  std::atomic<int> readPos_;
  std::atomic<int> fill_;
  int preBufferCountdown_;               // callback only, while playing
  std::atomic<long long> bytesWritten_;  // PCM delivered from the ring
  int64_t streamFrames_;                 // callback only: every frame handed to SDL
  DeviceClock deviceClock_;              // callback only
  DevicePacer pacer_;                    // callback only
  bool paced_;                           // set while the device is closed

  char *returned_[RETURN_RING_SIZE];
  std::atomic<int> returnWrite_;  // callback
  std::atomic<int> returnRead_;   // notifier

  NotifierThread notifier_;
  std::atomic<bool> paused_;
};
