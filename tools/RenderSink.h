#pragma once

#include "foundation/Fixed.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RenderEncoder;

// What a render node hands its file through: the encoder, with the fade to
// silence over the last frames of the render. The end is only known once
// the render has ended (a pass, a STOP, a time, an interrupt), so the last
// `fadeFrames` frames are held back and written, faded, by Finish: frame k
// of the m held (m = the fade's length, or the whole of a shorter render)
// is scaled by (m - 1 - k) / m, so the last frame is silent.
class RenderSink {
public:
  RenderSink();
  ~RenderSink();

  // Takes ownership of `encoder`.
  void Start(RenderEncoder *encoder, int64_t fadeFrames);
  // n frames; null: silence.
  void Add(const fixed *buffer, int frames);
  // Writes what is held back and closes the encoder; false with the reason
  // when the encoder failed. Nothing to do without an encoder.
  bool Finish(std::string &error);

private:
  RenderSink(const RenderSink &) = delete;
  RenderSink &operator=(const RenderSink &) = delete;

  std::unique_ptr<RenderEncoder> encoder_;
  std::vector<fixed> held_;  // a ring of fadeFrames_ frames
  int64_t fadeFrames_;
  int64_t heldFrames_;
  int64_t next_;  // the ring's oldest frame once it is full
  std::vector<fixed> out_;
};
