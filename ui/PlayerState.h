#pragma once

#include "engine/Player.h"

// What the views read of the player to draw the channel strip, the play
// markers and the status lines. By default the answers come from the Player
// itself; a test installs its own state to draw a running player without
// audio.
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
  virtual bool Clipped() = 0;

  // The installed state, or the one that asks the Player.
  static I_PlayerState &Current();
  // Null puts the Player back. The state must outlive its installation.
  static void Install(I_PlayerState *state);
};
