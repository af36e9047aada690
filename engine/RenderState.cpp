/*
 * Keeps two views of a note's parameter updaters: a fixed table of all ten and a packed list of
 * the enabled ones. The updater's own enabled flag decides whether Activate lists it, so one
 * enabled directly would never get onto the list. Switching therefore has to go through these
 * methods.
 */
#include "engine/RenderState.h"

RenderState::RenderState()
    : sampleData(nullptr), channelCount(1), position(0.0f), startFrame(0), loopStart(0), loopEnd(0), baseSpeed(0),
      speed(0), baseVolume(0), volume(0), reverse(0), retriggerOn(0), retriggerPeriod(0), retriggerCounter(0),
      retriggerJump(0), finished(1), baseCut(FIXED_ONE), baseRes(0), cut(FIXED_ONE), res(0), baseFbTune(0),
      baseFbMix(0), fbTune(0), fbMix(0), fbWritePos(0), fbReadPos(0), fbMode(0), crushBits(16), drive(255),
      downsample(0), basePan(0), pan(0), activeCount(0), note(0), sampleSize(0), source(nullptr), prepared(false) {
  // The pointers lead into this same object, so a memberwise copy would drive the original's
  // updaters.
  updaters[0] = &volumeRamp;
  updaters[1] = &panRamp;
  updaters[2] = &cutRamp;
  updaters[3] = &resRamp;
  updaters[4] = &fbMixRamp;
  updaters[5] = &fbTuneRamp;
  updaters[6] = &arpeggio;
  updaters[7] = &pitchRamp;
  updaters[8] = &legatoRamp;
  updaters[9] = &finePitchRamp;
  for (int i = 0; i < UPDATER_COUNT; ++i) activeUpdaters[i] = nullptr;
}

void RenderState::Activate(I_SRPUpdater *updater) {
  if (updater->IsEnabled()) return;
  updater->Enable();
  // Each updater is listed at most once, so ten slots always suffice.
  if (activeCount < UPDATER_COUNT) activeUpdaters[activeCount++] = updater;
}

void RenderState::Deactivate(I_SRPUpdater *updater) {
  updater->Disable();
  int kept = 0;
  // Closes the gap in order: removing B from A, B, C moves C to slot 1 and leaves kept at 2.
  for (int i = 0; i < activeCount; ++i) {
    if (activeUpdaters[i] != updater) activeUpdaters[kept++] = activeUpdaters[i];
  }
  for (int i = kept; i < activeCount; ++i) activeUpdaters[i] = nullptr;
  activeCount = kept;
}

void RenderState::DeactivateAll() {
  // Walks the full table, so even an enabled but unlisted updater is disabled.
  for (int i = 0; i < UPDATER_COUNT; ++i) updaters[i]->Disable();
  for (int i = 0; i < UPDATER_COUNT; ++i) activeUpdaters[i] = nullptr;
  activeCount = 0;
}
