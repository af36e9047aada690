#include "support/ui/FakePlayerState.h"

FakePlayerState::FakePlayerState()
    : running(false), sequencerMode(SM_SONG), playTime(0.0), bufferPercentage(0), clipped(false) {
  for (int c = 0; c < CHANNELS; ++c) {
    muted[c] = false;
    note[c] = "  ";
    octave[c] = "  ";
    instrument[c] = "  ";
    live[c] = " ";
  }
}

void FakePlayerState::Play(int channel, const char *noteText, const char *octaveText, const char *instrumentText) {
  if (!Valid(channel)) return;
  note[channel] = noteText;
  octave[channel] = octaveText;
  instrument[channel] = instrumentText;
}
