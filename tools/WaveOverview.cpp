/*
 * Reduces a render of unknown length to a bounded list of low, high and clipped spans. Add folds
 * both samples of each frame into current_; Close files it once spanFrames_ frames are in and
 * halves the list when it reaches MAX_SPANS. Spans returns a copy, so reading midway leaves the
 * running span undisturbed.
 */
#include "tools/WaveOverview.h"

#include <algorithm>

namespace {

// The output's saturation to 16 bits, with whether it had to.
int16_t ToSample(fixed value, bool &clipped) {
  const int32_t s = value >> FIXED_SHIFT;
  if (s > 32767) {
    clipped = true;
    return 32767;
  }
  if (s < -32768) {
    clipped = true;
    return -32768;
  }
  return static_cast<int16_t>(s);
}

}  // namespace

WaveOverview::WaveOverview() : spanFrames_(64), filled_(0), frames_(0) {}

void WaveOverview::Add(const fixed *buffer, int frames) {
  for (int i = 0; i < frames; i++) {
    for (int side = 0; side < 2; side++) {
      bool clipped = false;
      const int16_t s = buffer ? ToSample(buffer[2 * i + side], clipped) : 0;
      // Close leaves the old values in current_, so a span's first sample must overwrite them.
      if (filled_ == 0 && side == 0) {
        current_.low = current_.high = s;
        current_.clipped = false;
      }
      current_.low = std::min(current_.low, s);
      current_.high = std::max(current_.high, s);
      current_.clipped = current_.clipped || clipped;
    }
    frames_++;
    if (++filled_ == spanFrames_) Close();
  }
}

void WaveOverview::Close() {
  spans_.push_back(current_);
  filled_ = 0;
  if (spans_.size() < static_cast<size_t>(MAX_SPANS)) return;
  // Merging in place works because slot i never runs ahead of its sources: 4096 spans of 64 frames
  // become 2048 of 128.
  for (size_t i = 0; i < spans_.size() / 2; i++) {
    const Span &a = spans_[2 * i];
    const Span &b = spans_[2 * i + 1];
    Span merged;
    merged.low = std::min(a.low, b.low);
    merged.high = std::max(a.high, b.high);
    merged.clipped = a.clipped || b.clipped;
    spans_[i] = merged;
  }
  spans_.resize(spans_.size() / 2);
  spanFrames_ *= 2;
}

std::vector<WaveOverview::Span> WaveOverview::Spans() const {
  std::vector<Span> spans = spans_;
  if (filled_ > 0) spans.push_back(current_);
  return spans;
}
