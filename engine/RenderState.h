#pragma once

#include "engine/Arp.h"
#include "engine/LinSpeedRamp.h"
#include "engine/LogSpeedRamp.h"
#include "engine/Panner.h"
#include "engine/ParamRamps.h"
#include "foundation/Fixed.h"

#include <cstdint>

// What a sample instrument keeps per song channel for the note it plays
// there: Start fills it, ProcessCommand changes it, Render advances it.
// Numbers are fixed (15 fractional bits) unless said otherwise.
//
// Audio thread only.
struct RenderState {
  static const int UPDATER_COUNT = 10;

  const short *sampleData;  // the note's 16-bit frames, interleaved when stereo
  int channelCount;         // 1 or 2
  float position;           // play position in frames, with its fraction
  int startFrame;           // the frame downsampling counts from
  int loopStart;
  int loopEnd;
  fixed baseSpeed;  // source frames per output frame, unmodulated
  fixed speed;      // baseSpeed times the updaters' speed factor
  int baseVolume;   // volume units << 15
  int volume;
  unsigned char reverse;  // playing towards lower frames
  unsigned char retriggerOn;
  int retriggerPeriod;  // table ticks
  int retriggerCounter;
  int retriggerJump;
  unsigned char finished;  // a non-looping note reached its end
  fixed baseCut, baseRes, cut, res;
  fixed baseFbTune, baseFbMix, fbTune, fbMix;
  int fbWritePos;  // frames 0..3499 into the channel's feedback ring
  int fbReadPos;
  int fbMode;                // 0 none yet, 1 delayed value added, 2 subtracted
  unsigned char crushBits;   // 1..16
  unsigned char drive;       // 0..255
  unsigned char downsample;  // 0..8
  int basePan;               // pan units << 15
  int pan;

  // All ten, in the order volume, pan, cutoff, resonance, feedback mix,
  // feedback tune, arpeggio, pitch, legato, fine pitch.
  I_SRPUpdater *updaters[UPDATER_COUNT];
  // The enabled ones, in the order in which they were enabled.
  I_SRPUpdater *activeUpdaters[UPDATER_COUNT];
  int activeCount;

  VolumeRamp volumeRamp;
  Panner panRamp;
  FCRamp cutRamp;
  FRRamp resRamp;
  FBMixRamp fbMixRamp;
  FBTunRamp fbTuneRamp;
  LinSpeedRamp pitchRamp;      // "PTCH"
  LogSpeedRamp legatoRamp;     // "LEGA"
  LogSpeedRamp finePitchRamp;  // "PFIN"
  Arp arpeggio;

  unsigned char note;  // 0..127

  // Length in frames of the sample data the note reads (Start takes it from
  // the source), so that every read can be kept inside it.
  int sampleSize;
  // The source sampleData belongs to. Opaque: only compared, never called.
  const void *source;
  // Set by every successful Start: the filter, crush, drive, downsample and
  // retrigger values have been given for this state (see SampleInstrument).
  bool prepared;

  RenderState();
  RenderState(const RenderState &) = delete;
  RenderState &operator=(const RenderState &) = delete;

  // Enables the updater and appends it to activeUpdaters unless it is
  // enabled already (then it keeps its place).
  void Activate(I_SRPUpdater *updater);
  // Disables the updater and removes it from activeUpdaters.
  void Deactivate(I_SRPUpdater *updater);
  // Disables every updater and empties activeUpdaters.
  void DeactivateAll();
};
