#pragma once

#include "engine/player/Player.h"
#include "foundation/Path.h"

// What the views read of the player to draw the channel strip, the play
// markers and the status lines, and the few calls with which they drive it
// (start, stop, sequencer mode, mute). By default everything goes to the
// Player itself; a test installs its own state to draw a running player
// without audio and to see what the views asked of it.
//
// Threads: read on the main thread and, from OnPlayerUpdate, on the
// player's thread under the window lock.
class I_PlayerState {
public:
  virtual ~I_PlayerState() {}
  virtual bool IsRunning() = 0;
  virtual bool IsChannelMuted(int channel) = 0;
  // The strip's three texts of a channel (two characters each; see Player).
  virtual const char *GetPlayedNote(int channel) = 0;
  virtual const char *GetPlayedOctive(int channel) = 0;
  virtual const char *GetPlayedInstrument(int channel) = 0;
  virtual const char *GetLiveIndicator(int channel) = 0;
  virtual SequencerMode GetSequencerMode() = 0;
  virtual double GetPlayTime() = 0;
  virtual int GetPlayedBufferPercentage() = 0;
  // Audio buffers the device did not get in time during this playback.
  virtual unsigned GetDroppedBuffers() { return 0; }
  virtual bool Clipped() = 0;
  virtual bool IsChannelPlaying(int channel) = 0;
  // Live mode: what the channel waits for and the song row it is queued at.
  virtual QueueMode GetQueueMode(int channel) = 0;
  virtual int GetQueuedRow(int channel) = 0;
  // The chain step it starts from there.
  virtual int GetQueuedChainPos(int channel) = 0;
  // The table the channel's table runner plays (-1 for none) and, for each
  // of its three command columns, the row whose commands it sent last.
  virtual int GetPlayedTable(int channel) = 0;
  virtual int GetPlayedTableRow(int channel, int column) = 0;
  // The groove the channel follows and the step it stands on.
  virtual void GetGroovePosition(int channel, int &groove, int &step) = 0;

  // The calls of the views' buttons; see Player. Main thread, mixer lock
  // held.
  virtual void SetSequencerMode(SequencerMode mode) = 0;
  virtual void SetChannelMute(int channel, bool mute) = 0;
  virtual void OnStartButton(PlayMode mode, bool fromLastPosition) = 0;
  virtual void OnSongStartButton(int firstChannel, int lastChannel, bool requestStop, bool immediate) = 0;
  // Pre-listens a file from disk (the import dialog's "Listen").
  virtual void StartStreaming(const Path &path) = 0;

  // The installed state, or the one that asks the Player.
  static I_PlayerState &Current();
  // Null puts the Player back. The state must outlive its installation.
  static void Install(I_PlayerState *state);
};
