#pragma once

#include "audio/AudioOut.h"
#include "foundation/Observable.h"

class AudioDriver;

// An output on a device driver: renders the graph into a 10000-frame mix
// buffer, converts it to 16-bit PCM (saturating, with a clip flag) and
// queues it on the driver. The driver's buffer requests reach this output's
// observers unchanged. Owns the driver.
class AudioOutDriver : public AudioOut, private I_Observer {
public:
  explicit AudioOutDriver(AudioDriver *driver);
  virtual ~AudioOutDriver();

  virtual bool Init();
  virtual void Close();
  virtual bool Start();
  virtual void Stop();
  virtual void Trigger();
  virtual bool Clipped() { return clipped_; }
  virtual int GetPlayedBufferPercentage();
  virtual unsigned GetDroppedBuffers();
  virtual std::string GetAudioAPI();
  virtual std::string GetAudioDevice();
  virtual int GetAudioBufferSize();
  virtual int GetAudioRequestedBufferSize();
  virtual int GetAudioPreBufferCount();
  virtual double GetStreamTime();

  AudioDriver *GetDriver() { return driver_; }

  // The conversion of the mix to 16 bits: v > 0x3FFF8000 gives 32767,
  // v < -0x40000000 gives -32768 (both set `clipped`), otherwise v >> 15.
  // Interlaced: L, R, L, R...; otherwise n left values, then n right values.
  static void ConvertToPcm(const fixed *mix, short *pcm, int frames, bool interlaced, bool &clipped);

private:
  virtual void Update(Observable &o, void *data);

  AudioDriver *driver_;
  bool clipped_;
  bool hasSound_;
  fixed *mixBuffer_;
  short *outBuffer_;
  int frameCount_;
};
