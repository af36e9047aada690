#include "audio/AudioMixer.h"

#include "audio/WavFileWriter.h"
#include "foundation/BlockMath.h"

#include <cstdlib>
#include <cstring>

AudioMixer::AudioMixer(const char *name)
    : T_SimpleList<AudioModule>(false), renderEnabled_(false), writer_(nullptr), volume_(FIXED_ONE),
      name_(name ? name : ""), scratch_(nullptr), scratchFrames_(0) {}

AudioMixer::~AudioMixer() {
  if (writer_) {
    writer_->Close();
    delete writer_;
  }
  std::free(scratch_);
}

fixed *AudioMixer::Scratch(int samplecount) {
  if (scratchFrames_ < samplecount) {
    fixed *grown = static_cast<fixed *>(std::malloc(sizeof(fixed) * 2 * static_cast<size_t>(samplecount)));
    if (!grown) return nullptr;
    std::free(scratch_);
    scratch_ = grown;
    scratchFrames_ = samplecount;
  }
  return scratch_;
}

bool AudioMixer::Render(fixed *buffer, int samplecount) {
  if (samplecount < 0) samplecount = 0;
  const int values = 2 * samplecount;
  const bool got = MixChildren(buffer, samplecount, FIXED_ONE, false, nullptr);

  if (got && volume_ != FIXED_ONE) BlockMath::Scale(buffer, values, volume_);

  if (renderEnabled_ && writer_) {
    if (!got) std::memset(buffer, 0, sizeof(fixed) * static_cast<size_t>(values));
    writer_->AddBuffer(buffer, samplecount);
  }
  return got;
}

bool AudioMixer::RenderMix(fixed *buffer, int samplecount, fixed gain, bool add, fixed *scratch) {
  // The rounded products of two gains in a row are not one product, and a
  // gain applies to the sum, not to each child: only these cases pass the
  // gain down unchanged.
  const bool oneGain = gain == FIXED_ONE || volume_ == FIXED_ONE;
  const fixed g = gain == FIXED_ONE ? volume_ : gain;
  if ((renderEnabled_ && writer_) || !oneGain || (g != FIXED_ONE && Size() > 1))
    return AudioModule::RenderMix(buffer, samplecount, gain, add, scratch);
  if (samplecount < 0) samplecount = 0;
  return MixChildren(buffer, samplecount, g, add, scratch);
}

// Unless `add`, the first child that sounds writes the buffer; every later
// one adds into it. The sum wraps around on purpose: saturation happens
// only at the 16-bit conversion, so a loud sum that a later volume brings
// back into range is not clipped on the way. A child that would need a
// scratch buffer none can be had for is skipped rather than written
// anywhere.
bool AudioMixer::MixChildren(fixed *buffer, int samplecount, fixed g, bool add, fixed *scratch) {
  bool got = false;
  for (Node *node = FirstNode(); node; node = node->next) {
    const bool adding = add || got;
    fixed *s = scratch;
    if (adding && !s) {
      s = Scratch(samplecount);
      if (!s) continue;
    }
    if (node->item->RenderMix(buffer, samplecount, g, adding, s)) got = true;
  }
  return got;
}

void AudioMixer::SetFileRenderer(const char *path) { renderPath_ = path ? path : ""; }

void AudioMixer::EnableRendering(bool enable) {
  if (enable == renderEnabled_) return;
  if (enable) {
    // No path: the node counts as writing (a render that encodes what it
    // renders elsewhere watches the flag) but makes no file of its own.
    if (!renderPath_.empty()) writer_ = new WavFileWriter(renderPath_.c_str());
  } else if (writer_) {
    writer_->Close();
    delete writer_;
    writer_ = nullptr;
  }
  renderEnabled_ = enable;
}

void AudioMixer::SetVolume(fixed volume) { volume_ = volume; }
