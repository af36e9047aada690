#pragma once

#include "ui/PlayerState.h"

#include <string>
#include <vector>

// A player state a test sets by hand: running or stopped, per-channel mute
// and the strip's texts. Installed by the window harness. The views' calls
// change the state they name (mode, mute) and are written down in `calls`,
// as "OnSongStartButton(2,2,0,1)", "OnStartButton(1,0)",
// "SetSequencerMode(1)".
class FakePlayerState : public I_PlayerState {
public:
  FakePlayerState();

  // The channel plays a note: the three strip texts, two characters each
  // ("C#", " 3", "01").
  void Play(int channel, const char *note, const char *octave, const char *instrument);

  bool IsRunning() override { return running; }
  bool IsChannelMuted(int channel) override { return Valid(channel) && muted[channel]; }
  const char *GetPlayedNote(int channel) override { return Text(note, channel); }
  const char *GetPlayedOctive(int channel) override { return Text(octave, channel); }
  const char *GetPlayedInstrument(int channel) override { return Text(instrument, channel); }
  const char *GetLiveIndicator(int channel) override { return Text(live, channel); }
  SequencerMode GetSequencerMode() override { return sequencerMode; }
  double GetPlayTime() override { return playTime; }
  int GetPlayedBufferPercentage() override { return bufferPercentage; }
  unsigned GetDroppedBuffers() override { return droppedBuffers; }
  bool Clipped() override { return clipped; }
  bool IsChannelPlaying(int channel) override { return Valid(channel) && playing[channel]; }
  QueueMode GetQueueMode(int channel) override { return Valid(channel) ? queueMode[channel] : QM_NONE; }
  int GetQueuedRow(int channel) override { return Valid(channel) ? queuedRow[channel] : 0; }
  int GetQueuedChainPos(int channel) override { return Valid(channel) ? queuedChainPos[channel] : 0; }
  int GetPlayedTable(int channel) override { return Valid(channel) ? playedTable[channel] : -1; }
  int GetPlayedTableRow(int channel, int column) override;
  void GetGroovePosition(int channel, int &groove, int &step) override;
  void SetSequencerMode(SequencerMode mode) override;
  void SetChannelMute(int channel, bool mute) override;
  void OnStartButton(PlayMode mode, bool fromLastPosition) override;
  void OnSongStartButton(int firstChannel, int lastChannel, bool requestStop, bool immediate) override;
  // Written down as "StartStreaming(<the path's text>)".
  void StartStreaming(const Path &path) override;

  static const int CHANNELS = 8;
  static const int TABLE_COLUMNS = 3;
  bool running;
  bool muted[CHANNELS];
  std::string note[CHANNELS];        // "  " until set
  std::string octave[CHANNELS];      // "  " until set
  std::string instrument[CHANNELS];  // "  " until set
  std::string live[CHANNELS];        // " " until set
  SequencerMode sequencerMode;
  double playTime;
  int bufferPercentage;
  unsigned droppedBuffers = 0;
  bool clipped;
  bool playing[CHANNELS];
  QueueMode queueMode[CHANNELS];
  int queuedRow[CHANNELS];
  int queuedChainPos[CHANNELS];
  int playedTable[CHANNELS];  // -1 until set
  int playedTableRow[CHANNELS][TABLE_COLUMNS];
  int grooveNumber[CHANNELS];  // 0 until set
  int grooveStep[CHANNELS];
  std::vector<std::string> calls;

private:
  static bool Valid(int channel) { return channel >= 0 && channel < CHANNELS; }
  static const char *Text(const std::string *texts, int channel) {
    return Valid(channel) ? texts[channel].c_str() : "";
  }
};
