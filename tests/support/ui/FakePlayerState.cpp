/*
 * Holds playback state that tests set directly and the views read through the player interface.
 * The constructor gives every channel idle values. Mode changes, start requests and streaming
 * requests are also appended to `calls` in the order they arrive, so a test can check what a view
 * asked for. Start requests are only noted: they do not change `running`.
 */
#include "support/ui/FakePlayerState.h"

#include <cstdio>

FakePlayerState::FakePlayerState()
    : running(false), sequencerMode(SM_SONG), playTime(0.0), bufferPercentage(0), clipped(false) {
  for (int c = 0; c < CHANNELS; ++c) {
    muted[c] = false;
    note[c] = "  ";
    octave[c] = "  ";
    instrument[c] = "  ";
    live[c] = " ";
    playing[c] = false;
    queueMode[c] = QM_NONE;
    queuedRow[c] = 0;
    queuedChainPos[c] = 0;
    // -1 stands for no table, since 0 is a valid-looking table number.
    playedTable[c] = -1;
    for (int column = 0; column < TABLE_COLUMNS; ++column) playedTableRow[c][column] = 0;
    grooveNumber[c] = 0;
    grooveStep[c] = 0;
  }
}

// Both indexes are checked, and either one out of range gives row 0.
int FakePlayerState::GetPlayedTableRow(int channel, int column) {
  if (!Valid(channel) || column < 0 || column >= TABLE_COLUMNS) return 0;
  return playedTableRow[channel][column];
}

// Both outputs are written even for a bad channel, so the caller never reads stale values.
void FakePlayerState::GetGroovePosition(int channel, int &groove, int &step) {
  groove = Valid(channel) ? grooveNumber[channel] : 0;
  step = Valid(channel) ? grooveStep[channel] : 0;
}

// Sets only the texts; `playing` and `running` must be set separately.
void FakePlayerState::Play(int channel, const char *noteText, const char *octaveText, const char *instrumentText) {
  if (!Valid(channel)) return;
  note[channel] = noteText;
  octave[channel] = octaveText;
  instrument[channel] = instrumentText;
}

void FakePlayerState::SetSequencerMode(SequencerMode mode) {
  sequencerMode = mode;
  calls.push_back("SetSequencerMode(" + std::to_string(mode) + ")");
}

// Leaves no entry in `calls`; check `muted` instead.
void FakePlayerState::SetChannelMute(int channel, bool mute) {
  if (Valid(channel)) muted[channel] = mute;
}

void FakePlayerState::OnStartButton(PlayMode mode, bool fromLastPosition) {
  char text[64];
  snprintf(text, sizeof(text), "OnStartButton(%d,%d)", mode, fromLastPosition ? 1 : 0);
  calls.push_back(text);
}

void FakePlayerState::OnSongStartButton(int firstChannel, int lastChannel, bool requestStop, bool immediate) {
  // Large enough for any arguments: two 11-character integers make a text of 46 characters.
  char text[64];
  snprintf(text, sizeof(text), "OnSongStartButton(%d,%d,%d,%d)", firstChannel, lastChannel, requestStop ? 1 : 0,
           immediate ? 1 : 0);
  calls.push_back(text);
}

void FakePlayerState::StartStreaming(const Path &path) { calls.push_back("StartStreaming(" + path.GetText() + ")"); }
