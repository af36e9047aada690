#pragma once

#include "engine/player/PlayerEvent.h"
#include "engine/player/TableRunner.h"
#include "foundation/ChannelCount.h"
#include "foundation/Observable.h"
#include "foundation/T_Singleton.h"
#include "model/InstrumentBank.h"

#include <cstdint>

class I_Instrument;
class Path;
class PlayerMixer;
class Project;
class Variable;
struct PlayPositions;

enum SequencerMode { SM_SONG = 0, SM_LIVE = 1 };

enum PlayMode {
  PM_SONG = 0,    // all eight channels play the song grid
  PM_CHAIN = 1,   // one channel loops one chain
  PM_PHRASE = 2,  // one channel loops one phrase
  PM_LIVE = 3     // channels play the grid one by one, started by queueing
};

// Live mode: what a channel waits for.
enum QueueMode {
  QM_NONE = 0,
  QM_CHAIN_START = 1,   // start at the queued row when the chain ends
  QM_PHRASE_START = 2,  // start at the queued row when the phrase ends
  QM_CHAIN_STOP = 3,    // stop when the chain ends
  QM_PHRASE_STOP = 4,   // stop when the phrase ends
  QM_TICK_START = 5     // start at the queued row on the next tick
};

// Where the player finds the instrument a phrase step names (0x00-0x8F).
// By default the open project's instrument bank; anything else (a test's
// recording instruments) can take its place with SetInstrumentSource.
class I_PlayerInstrumentSource {
public:
  virtual ~I_PlayerInstrumentSource() {}
  // Null when nothing answers to the number.
  virtual I_Instrument *GetInstrument(int index) = 0;
};

// The sequencer. Once per audio buffer the player mixer notifies it and it
// runs one tick: grooves, phrase steps, chain and song rows, live queues,
// effect commands, table runners, note starts and stops. It publishes the
// play positions (PlayPositions, the views read them) and tells its observers (the window)
// about start, every tick and stop with a PlayerEvent.
//
// Threads: Update runs on the audio thread with the mixer lock held. Start,
// Stop and the button handlers run on the user-interface thread and take
// the same (recursive) lock through the mixer, so a tick never sees a
// half-done start or stop. Calls made from inside a tick ("STOP" calling
// Stop) take the lock again, which the recursive lock allows.
class Player : public I_Observer, public Observable, public T_Singleton<Player> {
public:
  Player();
  virtual ~Player() {}

  // Stores both, initialises the player mixer (false when the audio output
  // cannot be initialised), observes it, sets the project's tempo and starts
  // the mixer. The positions are those of the views' context.
  bool Init(Project *project, PlayPositions *positions);
  // Forgets project and positions, stops and closes the mixer.
  void Close();

  // Start/stop of the song, chain and phrase views (song sequencer mode
  // only): stops when running, otherwise clears the queues and starts.
  void OnStartButton(PlayMode mode, bool fromLastPosition);
  // Start of the song view and of the queue-all command, for channels
  // first..last at the song cursor's row.
  void OnSongStartButton(int firstChannel, int lastChannel, bool requestStop, bool immediate);

  // Starts playback in `mode` at the song cursor's row, or in song mode at
  // the row of the previous start when fromLastPosition is set.
  void Start(PlayMode mode, bool fromLastPosition);
  void Stop();

  void SetSequencerMode(SequencerMode mode);
  SequencerMode GetSequencerMode();

  bool IsRunning();
  bool IsChannelPlaying(int channel);
  void SetChannelMute(int channel, bool mute);
  bool IsChannelMuted(int channel);

  // The mixer's texts for the channel's last note ("C#", " 3"; two spaces
  // when there is none). They share one buffer: copy before the next call.
  const char *GetPlayedNote(int channel);
  const char *GetPlayedOctive(int channel);
  // Two hexadecimal digits of the latest step's instrument byte; "--" when
  // muted, two spaces when the channel has no last note.
  const char *GetPlayedInstrument(int channel);
  // One character for the song view's queue marker: ">", "-" (muted) or "_"
  // (queued stop) while blinking on, " " otherwise.
  const char *GetLiveIndicator(int channel);

  QueueMode GetQueueMode(int channel);
  int GetQueuedRow(int channel);
  int GetQueuedChainPos(int channel);

  // Seconds played: the output's stream time minus the one at the start.
  double GetPlayTime();
  int GetPlayedBufferPercentage();
  // The audio buffers dropped since this playback started (0 while
  // stopped); the total goes to the log once, when the playback stops.
  unsigned GetDroppedBuffers();

  bool Clipped();
  void StartStreaming(const Path &path);
  void StopStreaming();

  // Forgets the per-channel state of the previous playback (queues, kill
  // and delay countdowns, instrument texts, table runners). The window calls
  // it when a project is opened or closed, while the player is stopped.
  void ResetPlaybackState();

  // The table runner of a channel (the table view shows its play marker).
  const TableRunner &GetTableRunner(int channel) const;

  // The tick, called by the player mixer on the audio thread.
  virtual void Update(Observable &o, void *data);

  // Replaces the instrument bank as the source of instruments; null goes
  // back to the bank. The source must outlive its use.
  void SetInstrumentSource(I_PlayerInstrumentSource *source);

private:
  // Stops everything and announces it; the playback's dropped buffers
  // (0 when none was running). Any thread, under the mixer lock.
  unsigned Halt();
  // Logs `dropped` with what an audio-thread stop left unlogged, when any.
  void LogDrops(unsigned dropped);

  // Told by the instrument bank before it deletes an instrument, so that no
  // table runner keeps playing a deleted object.
  class ReleaseWatcher : public I_InstrumentReleaseListener {
  public:
    explicit ReleaseWatcher(Player &player) : player_(player) {}
    virtual void OnInstrumentRelease(I_Instrument *instrument);

  private:
    Player &player_;
  };

  // Queues, countdowns, instrument texts and table runners back to the
  // state after construction.
  void ClearChannelState();
  I_Instrument *BankInstrument(int index);
  void ForgetInstrument(I_Instrument *instrument);

  void StepChannels();
  void StartQueuedChannels();
  void ProcessPhraseCommands();
  bool ProcessPlayerCommand(int channel, uint32_t command, unsigned short parameter);
  void TriggerNote(int channel);
  void RunTables();

  void SetPhrasePosition(int channel, int step);
  void SetChainPosition(int channel, int chainStep, int phraseStep);
  void SetSongPosition(int channel, int row, int chainStep, int phraseStep);
  bool IsPlayable(int row, int channel, int chainStep);
  // The outcome of a search for a playable row.
  enum RowSearch { RS_NOT_FOUND, RS_NOT_PLAYABLE, RS_PLAYABLE };
  RowSearch FindPlayableRow(int &row, int channel, int chainStep);
  // Searches from the channel's queued row and, when a playable row is
  // found, positions the channel there at its queued chain step.
  RowSearch JumpToQueuedRow(int channel, int phraseStep);
  bool IsValidSongRow(int row, int channel);
  void ChainAdvance(int channel, int phraseStep);
  void SongAdvance(int channel, int phraseStep);

  uint32_t Now();
  void Notify(PlayerEventKind kind);

  PlayerMixer *mixer;
  PlayPositions *positions;
  Project *project;
  SequencerMode sequencerMode;
  PlayMode playMode;
  bool running;
  uint32_t startTime;
  uint32_t lastTickTime;
  int cachedBufferPercentage;
  // The output's dropped-buffer count when this playback started.
  unsigned droppedAtStart;
  // The drops of a playback a "STOP" command ended on the audio thread,
  // which writes no log: logged by the next Start, Stop or Close.
  unsigned unloggedDrops_;
  int cachedTickGroup;
  unsigned char lastStartRow;
  bool firstTick;
  bool songRowChanged;
  double startStreamTime;
  char instrumentText[SONG_CHANNEL_COUNT][3];
  unsigned char queuedRow[SONG_CHANNEL_COUNT];
  QueueMode queueMode[SONG_CHANNEL_COUNT];
  unsigned char queuedChainPos[SONG_CHANNEL_COUNT];
  int killCount[SONG_CHANNEL_COUNT];
  int noteDelay[SONG_CHANNEL_COUNT];
  bool queueAllPending;
  unsigned char queueAllRow;

  TableRunner tableRunners[SONG_CHANNEL_COUNT];
  int retrigger_[SONG_CHANNEL_COUNT];
  unsigned int tickCount_;
  unsigned int stopCount_;  // stops so far: tells Start that a "STOP" ended it
  I_PlayerInstrumentSource *instrumentSource_;
  Variable *tempoVariable_;  // the project's "tempo", found once at Init
  ReleaseWatcher releaseWatcher_;
};
