#pragma once

#include "audio/WavFileWriter.h"
#include "foundation/Fixed.h"

#include <string>

// Turns what a render writes (stereo fixed-point frames, 16-bit sample
// x 32768) into one output file.
class RenderEncoder {
public:
  enum Container { WAV, FLAC };
  enum Sample { PCM16, PCM24, FLOAT32 };

  virtual ~RenderEncoder() {}

  // n frames; a null buffer stands for n frames of silence.
  virtual void Add(const fixed *buffer, int frames) = 0;
  // Finalises the file. False, with the reason in `error`, when what was
  // added did not all reach it; a WAV writer's own failures are found by
  // the render from the file's size instead (its reason is in the log).
  virtual bool Close(std::string &error) = 0;

  // An encoder writing `path` (path aliases allowed); null, with the
  // reason in `error`, when the file cannot be made or the build has no
  // encoder for the container.
  static RenderEncoder *Create(Container container, Sample sample, const std::string &path, std::string &error);
  // Whether this build writes FLAC.
  static bool HasFlac();
  // The extension of a container's files, with its dot.
  static const char *Extension(Container container);
  // The WAV file's sample format for a sample kind.
  static WavFileWriter::Format WavFormat(Sample sample);
};
