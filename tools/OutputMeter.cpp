#include "tools/OutputMeter.h"

#include "audio/AudioMixer.h"
#include "foundation/BlockMath.h"
#include "tools/RenderSink.h"
#include "tools/WaveOverview.h"

#include <cmath>
#include <cstdint>

namespace {
// The output's 16-bit conversion: above this saturates to 32767 ...
const fixed CLIP_HIGH = 0x3FFF8000;
// ... and below this to -32768.
const fixed CLIP_LOW = -0x40000000;
const int64_t UNITY = int64_t(1) << 24;

void ApplyGain(fixed *buffer, int count, int64_t gain) {
  for (int i = 0; i < count; i++) {
    const int64_t v = (static_cast<int64_t>(buffer[i]) * gain + (UNITY >> 1)) >> 24;
    buffer[i] = v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<fixed>(v));
  }
}
}  // namespace

OutputMeter::OutputMeter() : source_(nullptr), writer_(nullptr), overview_(nullptr), sink_(nullptr), gain_(UNITY) {
  Reset();
}

int64_t OutputMeter::GainFromDecibels(double db) { return std::llround(std::pow(10.0, db / 20.0) * UNITY); }

void OutputMeter::Attach(AudioModule *source, AudioMixer *writer) {
  source_ = source;
  writer_ = writer;
}

void OutputMeter::Reset() {
  frames_ = 0;
  buffers_ = 0;
  peak_ = 0;
  clipped_ = false;
}

bool OutputMeter::Render(fixed *buffer, int samplecount) {
  bool got = source_ ? source_->Render(buffer, samplecount) : false;
  if (!writer_ || !writer_->IsRenderingEnabled()) return got;
  frames_ += samplecount;
  buffers_++;
  if (got && gain_ != UNITY) ApplyGain(buffer, 2 * samplecount, gain_);
  if (overview_) overview_->Add(got ? buffer : nullptr, samplecount);
  if (sink_) sink_->Add(got ? buffer : nullptr, samplecount);
  if (!got) return got;  // silence: the file gets zeros
  // The output applies its own volume after this node; it stays at unity
  // (nothing in the program changes it), so these are the values converted.
  fixed lo = 0, hi = 0;
  BlockMath::Range(buffer, 2 * samplecount, lo, hi);
  if (hi > CLIP_HIGH || lo < CLIP_LOW) clipped_ = true;
  int top = hi > CLIP_HIGH ? 32767 : static_cast<int>(hi >> 15);
  int bottom = lo < CLIP_LOW ? 32768 : -static_cast<int>(lo >> 15);
  if (top > peak_) peak_ = top;
  if (bottom > peak_) peak_ = bottom;
  return got;
}
