#pragma once

// The interface every piece of sample data answers to. Every query takes a
// note number (0..127) because a multi-sample source answers per note; a
// plain single-sample source ignores it (callers pass -1).
//
// The buffer behind GetSampleBuffer is 16-bit signed PCM, interleaved when
// the source is stereo, and holds GetSize frames. It stays valid for the
// life of the source; the audio thread reads it without any lock.
class SoundSource {
public:
  virtual ~SoundSource() {}
  // Loop points in frames; -1 when the source has none.
  virtual int GetLoopStart(int note) {
    (void)note;
    return -1;
  }
  virtual int GetLoopEnd(int note) {
    (void)note;
    return -1;
  }
  virtual int GetSize(int note) = 0;
  virtual int GetSampleRate(int note) = 0;
  // 1 or 2.
  virtual int GetChannelCount(int note) = 0;
  virtual short *GetSampleBuffer(int note) = 0;
  virtual bool IsMulti() = 0;
  // The note at which the data plays at its own rate.
  virtual int GetRootNote(int note) = 0;
};
