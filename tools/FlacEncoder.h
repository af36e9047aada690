#pragma once

#include "tools/RenderEncoder.h"

#include <FLAC/stream_encoder.h>

#include <cstdio>
#include <vector>

// A FLAC file (16 or 24 bits, stereo, 44100 Hz) through libFLAC. The
// samples are those the WAV writer of the same width stores. A file that
// cannot seek (a pipe) gets a stream header without the total length.
class FlacEncoder : public RenderEncoder {
public:
  FlacEncoder();
  ~FlacEncoder() override;

  // False, with the reason, when the file or the encoder cannot be made.
  bool Open(const std::string &path, int bits, std::string &error);
  void Add(const fixed *buffer, int frames) override;
  bool Close(std::string &error) override;

private:
  FlacEncoder(const FlacEncoder &) = delete;
  FlacEncoder &operator=(const FlacEncoder &) = delete;

  static FLAC__StreamEncoderWriteStatus WriteCallback(const FLAC__StreamEncoder *, const FLAC__byte data[],
                                                      size_t bytes, uint32_t, uint32_t, void *client);
  static FLAC__StreamEncoderSeekStatus SeekCallback(const FLAC__StreamEncoder *, FLAC__uint64 offset, void *client);
  static FLAC__StreamEncoderTellStatus TellCallback(const FLAC__StreamEncoder *, FLAC__uint64 *offset, void *client);

  FLAC__StreamEncoder *encoder_;
  FILE *file_;
  std::string path_;
  int bits_;
  bool seekable_;
  bool failed_;
  std::vector<FLAC__int32> samples_;
};
