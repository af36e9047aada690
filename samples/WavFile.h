#pragma once

#include "samples/SoundSource.h"
#include "samples/WavHeader.h"

#include <cstdint>
#include <string>

class I_ByteReader;
class Path;

// A RIFF/WAVE file, mono or stereo, of PCM (8, 16, 24 or 32 bits) or IEEE
// float (32 or 64 bits), with a plain or an extensible header. Open reads
// and checks the header only; Load reads any range of frames into memory,
// converted to 16-bit signed samples, in chunks; Close lets go of the file while the samples
// stay. The pool loads a whole file and closes it; the pre-listen streamer
// keeps it open and loads one buffer's range at a time.
class WavFile : public SoundSource {
public:
  // Null when the file cannot be opened (no message) or its header is
  // refused (the refusal is traced as an error). Either way, when reason is
  // given, it receives why ("cannot be opened", or the refusal).
  static WavFile *Open(const Path &path, std::string *reason = nullptr);
  // The same over any bounded source, which the WavFile then owns (and
  // deletes, also on failure).
  static WavFile *Open(I_ByteReader *source, std::string *reason = nullptr);

  ~WavFile() override;

  // Reads frames [start, start + count) into the sample buffer, which then
  // begins with frame start. False when the range is not inside the file,
  // the file is closed, memory runs out or a read fails.
  bool Load(int start, int count);
  void Close();

  // "24-bit PCM", "32-bit float": what the file holds.
  const std::string &GetDescription() const { return description_; }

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
  WavHeader::Encoding encoding_;
  std::string description_;
  uint64_t dataPosition_;
};
