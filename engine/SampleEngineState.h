#pragma once

#include "engine/ChannelFilter.h"
#include "engine/RenderKernel.h"
#include "foundation/ChannelCount.h"
#include "foundation/Fixed.h"

struct RenderState;

// What the sample engine keeps per song channel across notes and across
// instruments: the channel's filter (its memories outlive a note), its
// feedback ring, the note last started on it (a legato glide starts from
// there), and the process-wide legacy downsampling switch.
//
// There is one, owned by the engine and reached through Get; it is a plain
// object made before main, so the audio thread never causes an allocation
// by reaching it. Reset brings it back to the state of program start: the
// project session calls it when a project opens and closes, so that a
// render in a long-lived process sounds as the first one of a fresh one.
//
// Threads: the audio thread, under the mixer lock; Reset only while no
// player runs.
class SampleEngineState {
public:
  static SampleEngineState &Get();

  // Filter memories cleared, rings as if cleared (nothing reads them
  // before they are), previous notes 0xFF, legacy downsampling off.
  void Reset();
  // Playback start: every filter set up with cutoff 1.0, resonance 0,
  // type 0, not bassy; the filter memories stay.
  void ResetFilters();

  ChannelFilter &Filter(int channel) { return filters_[channel]; }
  fixed (*Ring(int channel))[2] { return rings_[channel]; }

  // A note start by `owner`: from now on its ring counts as written from
  // frame 0. The rest is cleared only when something may read it (see
  // ClaimRing and ValidateRing): a start does not pay for a ring that the
  // note never uses.
  void StartRing(int channel, const RenderState *owner);
  // `state` is about to render on the channel. When another note's start
  // came since its own, the ring is made whole first.
  void ClaimRing(int channel, const RenderState *state);
  // Clears the part of the ring no frame has been written to since the
  // last start (feedback being switched on reads it at once).
  void ValidateRing(int channel);
  // `frames` more frames written since the last start.
  void AddRingFrames(int channel, int frames);

  unsigned char PreviousNote(int channel) const { return previousNotes_[channel]; }
  void SetPreviousNote(int channel, unsigned char note) { previousNotes_[channel] = note; }

  // Old projects loaded with "LEGACYDOWNSAMPLING" set: downsampling rounds
  // the byte offset instead of the frame offset, until the next Reset.
  void EnableDownsamplingLegacy() { legacyDownsampling_ = true; }
  bool IsDownsamplingLegacy() const { return legacyDownsampling_; }

private:
  SampleEngineState();
  SampleEngineState(const SampleEngineState &) = delete;
  SampleEngineState &operator=(const SampleEngineState &) = delete;

  static SampleEngineState instance_;

  ChannelFilter filters_[SONG_CHANNEL_COUNT];
  fixed rings_[SONG_CHANNEL_COUNT][RenderKernel::RING_FRAMES][2];
  // Frames written into each ring since the last note start (up to
  // RenderKernel::RING_FRAMES).
  int ringFill_[SONG_CHANNEL_COUNT];
  // The render state whose note start last reset each ring. Only that
  // state writes the ring from frame 0 on, as ringFill_ counts.
  const RenderState *ringOwner_[SONG_CHANNEL_COUNT];
  unsigned char previousNotes_[SONG_CHANNEL_COUNT];
  bool legacyDownsampling_;
};
