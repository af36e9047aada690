/*
 * Streams rendered stereo buffers straight into a WAV file, writing zeros where the caller passes
 * null.
 */
#include "tools/WavEncoder.h"

WavEncoder::WavEncoder(const std::string &path, WavFileWriter::Format format) : writer_(path.c_str(), format) {}

void WavEncoder::Add(const fixed *buffer, int frames) {
  if (frames <= 0) return;
  if (!buffer) {
    // Only ever grows, so later silent buffers reuse the same zeros.
    if (silence_.size() < static_cast<size_t>(2 * frames)) silence_.assign(2 * static_cast<size_t>(frames), 0);
    buffer = silence_.data();
  }
  writer_.AddBuffer(buffer, frames);
}

bool WavEncoder::Close(std::string &) {
  writer_.Close();
  return true;
}
