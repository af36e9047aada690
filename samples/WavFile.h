#pragma once

#include "samples/SoundSource.h"

#include <cstdint>

class I_ByteReader;
class Path;

// A RIFF/WAVE file of 8- or 16-bit PCM, mono or stereo. Open reads and checks
// the header only; Load reads any range of frames into memory as 16-bit
// signed samples, in chunks; Close lets go of the file while the samples
// stay. The pool loads a whole file and closes it; the pre-listen streamer
// keeps it open and loads one buffer's range at a time.
class WavFile : public SoundSource {
public:
  // Null when the file cannot be opened (no message) or its header is
  // refused (the refusal is traced as an error).
  static WavFile *Open(const Path &path);
  // The same over any bounded source, which the WavFile then owns (and
  // deletes, also on failure).
  static WavFile *Open(I_ByteReader *source);

  ~WavFile() override;

  // Reads frames [start, start + count) into the sample buffer, which then
  // begins with frame start. False when the range is not inside the file,
  // the file is closed, memory runs out or a read fails.
  bool Load(int start, int count);
  void Close();

  int GetSize(int note) override;
  int GetSampleRate(int note) override;
  int GetChannelCount(int note) override;
  short *GetSampleBuffer(int note) override;
  bool IsMulti() override;
  int GetRootNote(int note) override;

private:
  explicit WavFile(I_ByteReader *source);
  WavFile(const WavFile &) = delete;
  WavFile &operator=(const WavFile &) = delete;

  bool Read(uint64_t offset, int n);

  I_ByteReader *file_;
  unsigned char *readBuffer_;
  int readBufferSize_;
  short *samples_;
  int samplesSize_;  // bytes
  int size_;         // frames
  int sampleRate_;
  int channelCount_;
  int bytesPerSample_;
  uint64_t dataPosition_;
};
