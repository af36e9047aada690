#pragma once

#include "foundation/T_Singleton.h"

// Ticks in one group; a default groove step lasts one group (a sixteenth).
static const int SYNC_TICKS_PER_GROUP = 6;

// The tempo and the length of a tick derived from it. One tick is one audio
// buffer; 24 ticks make a beat.
//
// Threads: the sequencer changes it on the audio thread (SetTempo, NextTick,
// Reset under the mixer lock); the output reads the tick length on the same
// thread; the project sets the table ratio while loading, before playback.
class SyncMaster : public T_Singleton<SyncMaster> {
public:
  SyncMaster();

  // Stores the tempo and recomputes both tick lengths from the sample rate.
  // A tempo of 0 or below is refused (the lengths stay as they were).
  void SetTempo(int bpm);
  int GetTempo();
  // The audio system's sample rate, handed over by the mixer service when
  // it starts the output (44100 until then, or when none is installed;
  // values of 0 or below count as 44100). Recomputes both tick lengths.
  void SetSampleRate(int rate);

  // tick = (tick + 1) mod 6; a wrap to 0 completes one tick group.
  void NextTick();
  // True on the ticks that drive the tables: tick mod tableRatio = 0.
  bool IsTableTick();
  // True on tick 0 of a group (the song view redraws its markers then).
  bool IsFirstTick();
  // tick and tick group count back to 0 (playback start).
  void Reset();

  // A table tick every n ticks (the project file stores it). Values below 1
  // are taken as 1.
  void SetTableRatio(int n);
  int GetTableRatio();

  // Frames per tick, fractional; the output sizes each buffer with it.
  float GetSamplesPerTick();
  // Frames per tick times the table ratio; the sample engine scales its
  // ramps with it.
  float GetSamplesPerTableTick();

  int GetTickGroupCount();
  int GetTick();

  // The tick length in frames, in single precision and in this order:
  // rate * 60, doubled, divided by the tempo, times 0.125, divided by 6
  // (918.75 at 120 bpm and 44100 Hz). The order is kept on purpose: other
  // orders round differently and the buffers would drift.
  static float TickLength(int sampleRate, int bpm);

private:
  int tempo_;
  int sampleRate_;
  int tick_;
  int tableRatio_;
  int tickGroupCount_;
  float samplesPerTick_;
  float samplesPerTableTick_;
};
