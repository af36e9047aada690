#pragma once

#include "audio/WavFileWriter.h"
#include "tools/RenderEncoder.h"

#include <vector>

// A WAV file through the program's own writer: 16-bit output is exactly
// what the program's "FILE" render mode writes.
class WavEncoder : public RenderEncoder {
public:
  WavEncoder(const std::string &path, WavFileWriter::Format format);

  bool IsOpen() const { return writer_.IsOpen(); }
  void Add(const fixed *buffer, int frames) override;
  bool Close(std::string &error) override;

private:
  WavFileWriter writer_;
  std::vector<fixed> silence_;
};
