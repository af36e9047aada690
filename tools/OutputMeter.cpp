#include "tools/OutputMeter.h"

#include "audio/AudioMixer.h"
#include "foundation/BlockMath.h"
#include "tools/WaveOverview.h"

namespace {
// The output's 16-bit conversion: above this saturates to 32767 ...
const fixed CLIP_HIGH = 0x3FFF8000;
// ... and below this to -32768.
const fixed CLIP_LOW = -0x40000000;
}  // namespace

OutputMeter::OutputMeter() : source_(nullptr), writer_(nullptr), overview_(nullptr) { Reset(); }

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
  if (overview_) overview_->Add(got ? buffer : nullptr, samplecount);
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
