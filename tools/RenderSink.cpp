/*
 * Passes frames on to an encoder, delayed by the length of the fade through a ring, because only
 * Finish knows which frames were the last. Start resets the ring, Add writes out the frames it
 * pushes from it, and Finish drains the rest, scaled, and closes the encoder.
 */
#include "tools/RenderSink.h"

#include "tools/RenderEncoder.h"

RenderSink::RenderSink() : fadeFrames_(0), heldFrames_(0), next_(0) {}

RenderSink::~RenderSink() {}

void RenderSink::Start(RenderEncoder *encoder, int64_t fadeFrames) {
  encoder_.reset(encoder);
  fadeFrames_ = fadeFrames > 0 ? fadeFrames : 0;
  held_.assign(2 * static_cast<size_t>(fadeFrames_), 0);
  heldFrames_ = 0;
  next_ = 0;
}

void RenderSink::Add(const fixed *buffer, int frames) {
  if (!encoder_ || frames <= 0) return;
  if (fadeFrames_ == 0) {
    encoder_->Add(buffer, frames);
    return;
  }
  // Each frame goes into the ring; once it is full, the frame it replaces
  // is old enough to be written as it is.
  out_.clear();
  for (int i = 0; i < frames; i++) {
    const fixed l = buffer ? buffer[2 * i] : 0;
    const fixed r = buffer ? buffer[2 * i + 1] : 0;
    if (heldFrames_ < fadeFrames_) {
      held_[2 * heldFrames_] = l;
      held_[2 * heldFrames_ + 1] = r;
      heldFrames_++;
      continue;
    }
    out_.push_back(held_[2 * next_]);
    out_.push_back(held_[2 * next_ + 1]);
    held_[2 * next_] = l;
    held_[2 * next_ + 1] = r;
    next_ = (next_ + 1) % fadeFrames_;
  }
  if (!out_.empty()) encoder_->Add(out_.data(), static_cast<int>(out_.size() / 2));
}

bool RenderSink::Finish(std::string &error) {
  if (!encoder_) return true;
  const int64_t m = heldFrames_;
  out_.clear();
  for (int64_t k = 0; k < m; k++) {
    // A ring that never filled starts at 0, a full one at next_. With 4 frames held and next_ = 1
    // they come out as 1, 2, 3, 0, scaled by 3/4, 2/4, 1/4 and 0.
    const int64_t at = heldFrames_ < fadeFrames_ ? k : (next_ + k) % fadeFrames_;
    for (int side = 0; side < 2; side++)
      out_.push_back(static_cast<fixed>(static_cast<int64_t>(held_[2 * at + side]) * (m - 1 - k) / m));
  }
  if (!out_.empty()) encoder_->Add(out_.data(), static_cast<int>(out_.size() / 2));
  bool ok = encoder_->Close(error);
  encoder_.reset();
  held_.clear();
  heldFrames_ = 0;
  return ok;
}
