#include "engine/SyncMaster.h"

static const int DEFAULT_SAMPLE_RATE = 44100;
static const int DEFAULT_TEMPO = 120;

SyncMaster::SyncMaster()
    : tempo_(0), sampleRate_(DEFAULT_SAMPLE_RATE), tick_(0), tableRatio_(1), tickGroupCount_(0), samplesPerTick_(0.0f),
      samplesPerTableTick_(0.0f) {
  SetTempo(DEFAULT_TEMPO);
}

float SyncMaster::TickLength(int sampleRate, int bpm) {
  // Single precision throughout, one operation per statement, so that the
  // compiler cannot fold or reorder them.
  float x = static_cast<float>(sampleRate) * 60.0f;
  x = x + x;
  x = x / static_cast<float>(bpm);
  x = x * 0.125f;
  x = x / 6.0f;
  return x;
}

void SyncMaster::SetTempo(int bpm) {
  if (bpm <= 0) return;
  tempo_ = bpm;
  samplesPerTick_ = TickLength(sampleRate_, bpm);
  samplesPerTableTick_ = samplesPerTick_ * static_cast<float>(tableRatio_);
}

void SyncMaster::SetSampleRate(int rate) {
  sampleRate_ = rate > 0 ? rate : DEFAULT_SAMPLE_RATE;
  SetTempo(tempo_);
}

int SyncMaster::GetTempo() { return tempo_; }

void SyncMaster::NextTick() {
  tick_ = (tick_ + 1) % SYNC_TICKS_PER_GROUP;
  if (tick_ == 0) ++tickGroupCount_;
}

bool SyncMaster::IsTableTick() { return tick_ % tableRatio_ == 0; }

bool SyncMaster::IsFirstTick() { return tick_ == 0; }

void SyncMaster::Reset() {
  tick_ = 0;
  tickGroupCount_ = 0;
}

void SyncMaster::SetTableRatio(int n) {
  // A ratio of 0 (a hand-edited "TABLERATIO") would divide by zero on every
  // tick; 1 is the ratio of every file this program writes.
  tableRatio_ = n < 1 ? 1 : n;
  samplesPerTableTick_ = samplesPerTick_ * static_cast<float>(tableRatio_);
}

int SyncMaster::GetTableRatio() { return tableRatio_; }

float SyncMaster::GetSamplesPerTick() { return samplesPerTick_; }

float SyncMaster::GetSamplesPerTableTick() { return samplesPerTableTick_; }

int SyncMaster::GetTickGroupCount() { return tickGroupCount_; }

int SyncMaster::GetTick() { return tick_; }
