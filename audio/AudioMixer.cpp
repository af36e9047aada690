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

bool AudioMixer::Render(fixed *buffer, int samplecount) {
  if (samplecount < 0) samplecount = 0;
  const int values = 2 * samplecount;
  bool got = false;

  for (Node *node = FirstNode(); node; node = node->next) {
    AudioModule *child = node->item;
    if (!got) {
      got = child->Render(buffer, samplecount);
      continue;
    }
    if (scratchFrames_ < samplecount) {
      fixed *grown = static_cast<fixed *>(std::malloc(sizeof(fixed) * 2 * static_cast<size_t>(samplecount)));
      if (!grown) continue;  // the child is skipped rather than written anywhere
      std::free(scratch_);
      scratch_ = grown;
      scratchFrames_ = samplecount;
    }
    // The sum wraps around on purpose: saturation happens only at the
    // 16-bit conversion, so a loud sum that a later volume brings back
    // into range is not clipped on the way.
    if (child->Render(scratch_, samplecount)) BlockMath::Add(buffer, scratch_, values);
  }

  if (got && volume_ != FIXED_ONE) BlockMath::Scale(buffer, values, volume_);

  if (renderEnabled_ && writer_) {
    if (!got) std::memset(buffer, 0, sizeof(fixed) * static_cast<size_t>(values));
    writer_->AddBuffer(buffer, samplecount);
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
