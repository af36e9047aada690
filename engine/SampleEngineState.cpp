#include "engine/SampleEngineState.h"

#include <cstring>

// Built during static initialisation, before any thread starts.
SampleEngineState SampleEngineState::instance_;

SampleEngineState &SampleEngineState::Get() { return instance_; }

SampleEngineState::SampleEngineState() { Reset(); }

void SampleEngineState::Reset() {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    filters_[c].Clear();
    // No frame of the ring counts as written, so it is cleared before
    // anything reads it (ClaimRing, ValidateRing): a channel that never
    // plays costs no clearing, and the rings' 220 KB are not touched
    // before a note needs them.
    ringFill_[c] = 0;
    ringOwner_[c] = nullptr;
    previousNotes_[c] = 0xFF;
  }
  legacyDownsampling_ = false;
}

void SampleEngineState::ResetFilters() {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) filters_[c].Reset();
}

void SampleEngineState::StartRing(int channel, const RenderState *owner) {
  ringFill_[channel] = 0;
  ringOwner_[channel] = owner;
}

void SampleEngineState::ClaimRing(int channel, const RenderState *state) {
  if (ringOwner_[channel] == state) return;
  ValidateRing(channel);
  ringOwner_[channel] = state;
}

void SampleEngineState::ValidateRing(int channel) {
  const int fill = ringFill_[channel];
  if (fill >= RenderKernel::RING_FRAMES) return;
  std::memset(&rings_[channel][fill][0], 0, sizeof(rings_[channel][0]) * (RenderKernel::RING_FRAMES - fill));
  ringFill_[channel] = RenderKernel::RING_FRAMES;
}

void SampleEngineState::AddRingFrames(int channel, int frames) {
  const int fill = ringFill_[channel] + frames;
  ringFill_[channel] = fill < RenderKernel::RING_FRAMES ? fill : RenderKernel::RING_FRAMES;
}
