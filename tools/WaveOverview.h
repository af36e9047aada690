#pragma once

#include "foundation/Fixed.h"

#include <cstdint>
#include <vector>

// The shape of a render at a glance: the lowest and highest 16-bit value
// (both sides together) of each span of frames, and whether any of it
// saturated. However long the render, it keeps at most MAX_SPANS spans:
// when they are full, neighbours are merged and each span covers twice as
// many frames from then on.
class WaveOverview {
public:
  static const int MAX_SPANS = 4096;

  struct Span {
    int16_t low = 0;
    int16_t high = 0;
    bool clipped = false;
  };

  WaveOverview();

  // One rendered buffer (2 * frames fixed values); null is silence.
  void Add(const fixed *buffer, int frames);

  // The finished spans, and the one still being filled when it has any.
  std::vector<Span> Spans() const;
  int64_t Frames() const { return frames_; }

private:
  void Close();

  std::vector<Span> spans_;
  Span current_;
  int64_t spanFrames_;  // frames a span covers
  int64_t filled_;      // frames in current_
  int64_t frames_;
};
