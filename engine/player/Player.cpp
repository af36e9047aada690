/*
 * Plays a project: on each tick from the mixer it moves the active channels through song rows,
 * chain steps and phrase steps, starts their notes and applies the steps' commands. Start sets the
 * positions and arms the first step; Update then runs in a fixed order: step, notes, phrase
 * commands, tables. Positions are set from the song row down, while the end of a phrase climbs
 * back up through ChainAdvance and SongAdvance, where queued live requests take effect. The mixer
 * lock keeps starts and stops apart from ticks.
 */
#include "engine/player/Player.h"

#include "audio/AudioOut.h"
#include "audio/MixerLock.h"
#include "audio/player/PlayerMixer.h"
#include "engine/CommandList.h"
#include "engine/SyncMaster.h"
#include "engine/player/PlayPositions.h"
#include "engine/player/PlayerEvent.h"
#include "foundation/TimeService.h"
#include "foundation/Trace.h"
#include "foundation/Variable.h"
#include "midi/MidiService.h"
#include "model/Groove.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"

#include <cstdio>

namespace {

// The same byte marks an empty song cell, an empty chain step, a step without a note and a step
// without an instrument.
const unsigned char NONE = 0xFF;
const int LAST_SONG_ROW = SONG_ROW_COUNT - 1;
const int STEPS = STEPS_PER_PHRASE;
// Instrument bytes up to here name an instrument of the bank.
const int LAST_INSTRUMENT = INSTRUMENT_COUNT - 1;

const char HEX_DIGITS[] = "0123456789ABCDEF";

// The queue states that start a channel at its queued row.
bool IsStartQueued(QueueMode q) { return q == QM_CHAIN_START || q == QM_PHRASE_START || q == QM_TICK_START; }

// The public queries go through here before they index a channel array, so a number out of range
// gets the answer of the nearest channel: -1 reads channel 0.
int ClampChannel(int channel) {
  if (channel < 0) return 0;
  if (channel >= SONG_CHANNEL_COUNT) return SONG_CHANNEL_COUNT - 1;
  return channel;
}

}  // namespace

Player::Player()
    : mixer(PlayerMixer::GetInstance()), positions(nullptr), project(nullptr), sequencerMode(SM_SONG),
      playMode(PM_SONG), running(false), startTime(0), lastTickTime(0), cachedBufferPercentage(0), droppedAtStart(0),
      unloggedDrops_(0), cachedTickGroup(0), lastStartRow(0), firstTick(false), songRowChanged(false),
      startStreamTime(0.0), queueAllPending(false), queueAllRow(0), tickCount_(0), stopCount_(0),
      instrumentSource_(nullptr), tempoVariable_(nullptr), releaseWatcher_(*this) {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    // The terminator is written once; later code touches the first two characters alone, so the
    // text stays a valid C string.
    instrumentText[c][2] = 0;
    retrigger_[c] = -1;
    tableRunners[c].SetChannel(c);
  }
  ClearChannelState();
  // From here on the release of an instrument reaches ForgetInstrument through the watcher, which
  // holds a reference to this player.
  InstrumentBank::AddReleaseListener(&releaseWatcher_);
}

void Player::ReleaseWatcher::OnInstrumentRelease(I_Instrument *instrument) { player_.ForgetInstrument(instrument); }

// The lock keeps a tick from running a table with the instrument while the runners are dropping
// their pointers to it.
void Player::ForgetInstrument(I_Instrument *instrument) {
  MixerLock lock;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) tableRunners[c].Forget(instrument);
}

// Takes no lock itself: the constructor calls it before the player is registered with the mixer,
// and ResetPlaybackState calls it under the lock. Mixer channels and published positions are not
// touched.
void Player::ClearChannelState() {
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    instrumentText[c][0] = ' ';
    instrumentText[c][1] = ' ';
    queuedRow[c] = 0;
    queueMode[c] = QM_NONE;
    queuedChainPos[c] = 0;
    killCount[c] = 0;
    noteDelay[c] = 0;
    tableRunners[c].Clear();
  }
  queueAllPending = false;
}

void Player::ResetPlaybackState() {
  MixerLock lock;
  ClearChannelState();
}

bool Player::Init(Project *p, PlayPositions *shared) {
  project = p;
  positions = shared;
  tempoVariable_ = p ? p->FindVariable(FourCC("TMPO")) : nullptr;
  if (!mixer->Init(p)) return false;
  // The player observes the mixer and the project's tempo is in force before the mixer starts, so
  // the first tick already finds both.
  mixer->AddObserver(this);
  if (p) SyncMaster::GetInstance()->SetTempo(p->GetTempo());
  mixer->Start();
  return true;
}

void Player::Close() {
  {
    // The audio thread runs ticks until the mixer stops, each under the
    // lock: the player lets go of the project between two of them.
    MixerLock lock;
    // Writes out the drops that a "STOP" command counted but left unlogged.
    LogDrops(0);
    project = nullptr;
    positions = nullptr;
    tempoVariable_ = nullptr;
    mixer->RemoveObserver(this);
  }
  // Called after the lock is released, because the audio thread needs that lock to finish a tick.
  mixer->Stop();
  mixer->Close();
}

void Player::SetInstrumentSource(I_PlayerInstrumentSource *source) { instrumentSource_ = source; }

// An installed source takes the place of the project's bank. The result may be null, so callers
// test it before use.
I_Instrument *Player::BankInstrument(int index) {
  // Bytes 0x90-0xFE can only come from a hand-edited file; they name no
  // instrument.
  if (index < 0 || index > LAST_INSTRUMENT) return nullptr;
  if (instrumentSource_) return instrumentSource_->GetInstrument(index);
  if (!project) return nullptr;
  InstrumentBank *bank = project->GetInstrumentBank();
  return bank ? bank->GetInstrument(index) : nullptr;
}

uint32_t Player::Now() {
  // Milliseconds of the system clock, through the time service (which reads
  // the installed System, or the time of day before one is installed).
  return static_cast<uint32_t>(TimeService::GetInstance()->GetTime() * 1000.0);
}

void Player::Notify(PlayerEventKind kind) {
  // The event lives on the stack: observers may use it during the call but must not keep its
  // address.
  PlayerEvent event(kind, tickCount_);
  SetChanged();
  NotifyObservers(&event);
}

// ---------------------------------------------------------------------------
// Buttons

void Player::OnStartButton(PlayMode mode, bool fromLastPosition) {
  // The button toggles playback in song mode and does nothing in live mode, where
  // OnSongStartButton handles starts.
  if (sequencerMode != SM_SONG) return;
  if (running) {
    Stop();
    return;
  }
  // StepChannels obeys QM_TICK_START in whatever mode is playing, so a request left from an
  // earlier live run would make its channel jump.
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) queueMode[c] = QM_NONE;
  Start(mode, fromLastPosition);
}

void Player::OnSongStartButton(int first, int last, bool requestStop, bool immediate) {
  if (!positions || !project) return;
  first = ClampChannel(first);
  last = ClampChannel(last);
  int row = positions->GetSongAbsoluteRow();

  if (sequencerMode == SM_SONG) {
    if (!running) {
      for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) queueMode[c] = QM_NONE;
      Start(PM_SONG, false);
    } else if (!immediate) {
      Stop();
    } else {
      // The queued row is stored in a byte, so a row outside the grid must be refused before the
      // cast.
      if (row < 0 || row > LAST_SONG_ROW) return;
      // The request is only noted here; the next Update turns it into a tick start on every
      // channel, so that they all jump in the same tick.
      queueAllPending = true;
      queueAllRow = static_cast<unsigned char>(row);
    }
    return;
  }

  // Live mode, stopped: channels outside the range lose their requests. A channel inside it with
  // nothing playable at the row keeps the request it had, and Start obeys that one too.
  if (!running) {
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
      if (c < first || c > last) {
        queueMode[c] = QM_NONE;
      } else if (IsPlayable(row, c, 0)) {
        queueMode[c] = QM_CHAIN_START;
        queuedRow[c] = static_cast<unsigned char>(row);
        queuedChainPos[c] = 0;
      }
    }
    Start(PM_LIVE, false);
    return;
  }

  for (int c = first; c <= last; ++c) {
    if (requestStop) {
      // Pressing twice stops at the end of the phrase instead of the chain.
      queueMode[c] = queueMode[c] == QM_CHAIN_STOP ? QM_PHRASE_STOP : QM_CHAIN_STOP;
      if (row >= 0 && row <= LAST_SONG_ROW) queuedRow[c] = static_cast<unsigned char>(row);
      continue;
    }
    // On an empty cell the search moves `found` up to the first row of the block above, so the row
    // queued can differ from the cursor row.
    int found = row;
    if (FindPlayableRow(found, c, 0) != RS_PLAYABLE) continue;
    // A second press on the same row brings the start forward from the end of the chain to the end
    // of the phrase; a third press goes back to the end of the chain.
    if (immediate) {
      queueMode[c] = QM_TICK_START;
    } else if (queueMode[c] == QM_CHAIN_START && queuedRow[c] == found) {
      queueMode[c] = QM_PHRASE_START;
    } else {
      queueMode[c] = QM_CHAIN_START;
    }
    queuedRow[c] = static_cast<unsigned char>(found);
    queuedChainPos[c] = 0;
  }
}

// ---------------------------------------------------------------------------
// Start and stop

void Player::Start(PlayMode mode, bool fromLastPosition) {
  if (!project || !positions) return;
  MixerLock lock;
  // Logs what a run ended by a "STOP" command left behind, before the counts of the new run begin.
  LogDrops(0);

  cachedTickGroup = 0;
  AudioOut *audio = mixer->GetAudioOut();
  // The output's counter runs on across starts; GetDroppedBuffers subtracts this base to get the
  // drops of the current run.
  droppedAtStart = audio ? audio->GetDroppedBuffers() : 0;
  uint32_t now = Now();
  // A start from the last position plays the song whatever mode was asked for, and it leaves
  // lastStartRow as it was.
  positions->playMode = fromLastPosition ? PM_SONG : mode;
  int startRow;
  if (fromLastPosition) {
    startRow = lastStartRow;
  } else {
    startRow = positions->GetSongAbsoluteRow();
    if (startRow < 0) startRow = 0;
    if (startRow > LAST_SONG_ROW) startRow = LAST_SONG_ROW;
    lastStartRow = static_cast<unsigned char>(startRow);
  }
  startTime = lastTickTime = now;

  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    mixer->StopChannel(c);
    killCount[c] = 0;
    noteDelay[c] = 0;
    tableRunners[c].Reset();
  }

  InstrumentBank *bank = project->GetInstrumentBank();
  if (bank) bank->OnStartAll();
  Groove::GetInstance()->ResetChannels();
  SyncMaster::GetInstance()->Reset();

  // Makes the first Update skip stepping. Otherwise it would move on from the positions set below
  // before their notes had sounded.
  firstTick = true;
  // A jump requested just before the previous stop belongs to that run.
  queueAllPending = false;
  playMode = static_cast<PlayMode>(positions->playMode.Load());
  mixer->OnPlayerStart();
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->OnPlayerStart();

  switch (playMode) {
    case PM_SONG:
      for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
        // Activated before the position is set: SetSongPosition stops the channel again when its
        // cell is empty, and in the other order that stop would be undone.
        mixer->SetChannelActive(c);
        SetSongPosition(c, startRow, 0, 0);
      }
      break;
    case PM_CHAIN:
    case PM_PHRASE: {
      // Chain and phrase mode play the cursor's channel alone; the others stay stopped from the
      // loop above.
      int c = ClampChannel(positions->songColumn);
      int chainStep = positions->chainRow;
      if (chainStep < 0 || chainStep >= STEPS) chainStep = 0;
      mixer->SetChannelActive(c);
      SetSongPosition(c, startRow, chainStep, 0);
      break;
    }
    case PM_LIVE:
      for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
        // Only queued channels start. The others stay silent until a request reaches them through
        // StepChannels or StartQueuedChannels.
        if (IsStartQueued(queueMode[c])) {
          mixer->SetChannelActive(c);
          SetSongPosition(c, queuedRow[c], queuedChainPos[c], 0);
          queueMode[c] = QM_NONE;
        }
      }
      break;
  }

  // The first step's commands apply before the first tick. A "STOP" among
  // them has already stopped and announced the stop: playback must not come
  // back to life after it.
  unsigned int stops = stopCount_;
  ProcessPhraseCommands();
  // The flag `running` cannot tell here, as it is not yet set for this start; the change in the
  // stop count shows that Halt has run.
  if (stopCount_ != stops) return;

  AudioOut *out = mixer->GetAudioOut();
  // The origin for GetPlayTime.
  startStreamTime = out ? out->GetStreamTime() : 0.0;
  tickCount_ = 0;
  Notify(PET_START);
  // Set after the event has gone out, so an observer handling PET_START must not take IsRunning as
  // a sign that the start failed.
  running = true;
}

void Player::Stop() {
  MixerLock lock;
  // Halt takes the mixer lock again on the same thread, so the lock has to allow nesting.
  LogDrops(Halt());
}

// Adds the drops carried over from a "STOP" command to those passed in and logs the sum once.
// After a run that "STOP" ended with 3 drops, the next LogDrops(0) reports 3 and the one after it
// nothing.
void Player::LogDrops(unsigned dropped) {
  dropped += unloggedDrops_;
  unloggedDrops_ = 0;
  if (dropped > 0) Trace::Log("AUDIO", "%u audio buffers dropped while playing", dropped);
}

unsigned Player::Halt() {
  MixerLock lock;
  // Read before `running` is cleared, because GetDroppedBuffers answers 0 for a stopped player.
  const unsigned dropped = running ? GetDroppedBuffers() : 0;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) mixer->StopChannel(c);
  MidiService *midi = MidiService::GetInstance();
  if (midi) midi->OnPlayerStop();
  mixer->OnPlayerStop();
  running = false;
  // Counted before observers are told, and also when nothing was running; Start compares it to
  // notice a stop made by the first step's commands.
  ++stopCount_;
  Notify(PET_STOP);
  return dropped;
}

// ---------------------------------------------------------------------------
// Positions

void Player::SetPhrasePosition(int channel, int step) {
  positions->phrasePlayRow[channel] = step;
  // Update counts the delay down later in the same tick, so 1 means the note starts at once; 0
  // means that no note is waiting.
  noteDelay[channel] = 1;
  unsigned char phrase = positions->playPhrase[channel];
  if (phrase == NONE) return;
  const PhraseBank &phrases = project->song->phrases;
  int index = phrase * STEPS + step;
  // The low four bits give the delay in ticks. A parameter of 3 stores 4, which reaches 0 in the
  // third tick after this one.
  if (phrases.cmd1[index] == CMD_DLAY) noteDelay[channel] = (phrases.param1[index] & 0xF) + 1;
  // The second column wins.
  if (phrases.cmd2[index] == CMD_DLAY) noteDelay[channel] = (phrases.param2[index] & 0xF) + 1;
}

// Reads the chain from playChain, so the caller must have set that first. The phrase found here is
// published before SetPhrasePosition looks it up for a delay.
void Player::SetChainPosition(int channel, int chainStep, int phraseStep) {
  unsigned char chain = positions->playChain[channel];
  if (chain == NONE) {
    positions->playPhrase[channel] = NONE;
    mixer->StopChannel(channel);
  } else {
    if (chainStep < 0 || chainStep >= STEPS) chainStep = 0;
    positions->chainPlayRow[channel] = chainStep;
    unsigned char phrase = project->song->chains.data[chain * STEPS + chainStep];
    positions->playPhrase[channel] = phrase;
    if (phrase == NONE) mixer->StopChannel(channel);
  }
  // A phrase step out of range falls back to the first step, as the chain step does above.
  if (phraseStep < 0) phraseStep = 0;
  if (phraseStep >= STEPS) phraseStep = 0;
  SetPhrasePosition(channel, phraseStep);
}

void Player::SetSongPosition(int channel, int row, int chainStep, int phraseStep) {
  if (row < 0 || row > LAST_SONG_ROW) {
    // Past the grid: nothing to play there.
    positions->playChain[channel] = NONE;
    positions->playPhrase[channel] = NONE;
    mixer->StopChannel(channel);
    return;
  }
  // The row and chain must be stored before SetChainPosition, which continues downwards from the
  // published chain.
  positions->songPlayRow[channel] = row;
  positions->playChain[channel] = project->song->data[row * SONG_CHANNEL_COUNT + channel];
  SetChainPosition(channel, chainStep, phraseStep);
}

// Playable means that the cell holds a chain and the given step of that chain holds a phrase;
// whether the phrase has notes does not matter.
bool Player::IsPlayable(int row, int channel, int chainStep) {
  if (row < 0 || row > LAST_SONG_ROW || chainStep < 0 || chainStep >= STEPS) return false;
  const Song *song = project->song;
  unsigned char chain = song->data[row * SONG_CHANNEL_COUNT + channel];
  if (chain == NONE) return false;
  return song->chains.data[chain * STEPS + chainStep] != NONE;
}

// `row` is changed only when its cell is empty and a block lies above it. With chains in rows 4 to
// 6, row 9 becomes 4, while row 5 stays 5. RS_NOT_PLAYABLE means that a chain was found but its
// requested step is empty.
Player::RowSearch Player::FindPlayableRow(int &row, int channel, int chainStep) {
  if (row < 0 || row > LAST_SONG_ROW) return RS_NOT_FOUND;
  const unsigned char *grid = project->song->data;
  if (grid[row * SONG_CHANNEL_COUNT + channel] == NONE) {
    // An empty cell: the run of chains above it, from its first row.
    int r = row;
    while (r >= 0 && grid[r * SONG_CHANNEL_COUNT + channel] == NONE) --r;
    if (r < 0) return RS_NOT_FOUND;
    while (r > 0 && grid[(r - 1) * SONG_CHANNEL_COUNT + channel] != NONE) --r;
    row = r;
  }
  return IsPlayable(row, channel, chainStep) ? RS_PLAYABLE : RS_NOT_PLAYABLE;
}

Player::RowSearch Player::JumpToQueuedRow(int channel, int phraseStep) {
  // The search works on a copy, so the queued row stays as it was requested. The position changes
  // only for RS_PLAYABLE, and clearing the queue is left to the caller.
  int row = queuedRow[channel];
  RowSearch found = FindPlayableRow(row, channel, queuedChainPos[channel]);
  if (found == RS_PLAYABLE) SetSongPosition(channel, row, queuedChainPos[channel], phraseStep);
  return found;
}

// Gives the answer of IsPlayable for chain step 0: a chain whose first step is empty ends a block
// just as an empty cell does.
bool Player::IsValidSongRow(int row, int channel) {
  // Row 255 has no next row: the row after it is never valid.
  if (row < 0 || row > LAST_SONG_ROW) return false;
  const Song *song = project->song;
  unsigned char chain = song->data[row * SONG_CHANNEL_COUNT + channel];
  if (chain == NONE) return false;
  return song->chains.data[chain * STEPS] != NONE;
}

void Player::ChainAdvance(int channel, int phraseStep) {
  // Reached at the end of a phrase or through a "HOP ", so phrase requests are met here. Chain
  // requests stay queued until SongAdvance. `phraseStep` is the step at which the next phrase is
  // entered.
  if (playMode == PM_LIVE) {
    QueueMode q = queueMode[channel];
    if (q == QM_PHRASE_STOP) {
      mixer->StopChannel(channel);
      queueMode[channel] = QM_NONE;
      return;
    }
    if (q == QM_TICK_START || q == QM_PHRASE_START) {
      JumpToQueuedRow(channel, phraseStep);
      queueMode[channel] = QM_NONE;
      return;
    }
  }

  unsigned char chain = positions->playChain[channel];
  int next = positions->chainPlayRow[channel] + 1;
  // The first gap ends a chain: with steps 0 to 2 filled and 3 empty, step 2 is the last one
  // played even if step 4 holds a phrase.
  if (chain != NONE && next < STEPS && project->song->chains.data[chain * STEPS + next] != NONE) {
    SetChainPosition(channel, next, phraseStep);
    return;
  }
  if (playMode == PM_CHAIN || playMode == PM_PHRASE) {
    SetChainPosition(channel, 0, phraseStep);
  } else {
    SongAdvance(channel, phraseStep);
  }
}

void Player::SongAdvance(int channel, int phraseStep) {
  // Tells Update to call StartQueuedChannels in this same tick, so a silent live channel comes in
  // exactly when some other channel ends its chain.
  songRowChanged = true;

  if (playMode == PM_LIVE) {
    QueueMode q = queueMode[channel];
    if (q == QM_CHAIN_START || q == QM_PHRASE_START) {
      queueMode[channel] = QM_NONE;
      RowSearch found = JumpToQueuedRow(channel, phraseStep);
      if (found == RS_PLAYABLE) return;
      // The search found a chain whose queued step is empty; the channel falls silent instead of
      // going on with the old song row.
      if (found == RS_NOT_PLAYABLE) {
        mixer->StopChannel(channel);
        return;
      }
      // Nothing at or above the queued row: the song simply goes on.
    } else if (q == QM_CHAIN_STOP || q == QM_PHRASE_STOP) {
      mixer->StopChannel(channel);
      queueMode[channel] = QM_NONE;
      return;
    }
  }

  int current = positions->songPlayRow[channel];
  int target;
  // Filled rows play downwards until the next one is not valid, then the block repeats: with rows
  // 4 to 6 filled, 4 follows 6.
  if (IsValidSongRow(current + 1, channel)) {
    target = current + 1;
  } else if (IsValidSongRow(current, channel)) {
    // Each channel loops its own block of chains.
    target = current;
    while (target > 0 && IsValidSongRow(target - 1, channel)) --target;
  } else {
    // The current row is no longer valid either, for instance when it was cleared while playing.
    // The next row has just failed the same test, so the channel stops below.
    target = current + 1;
  }
  if (IsPlayable(target, channel, 0)) {
    SetSongPosition(channel, target, 0, phraseStep);
  } else {
    mixer->StopChannel(channel);
  }
}

// ---------------------------------------------------------------------------
// The tick

void Player::StepChannels() {
  bool anyActive = false;
  const PhraseBank &phrases = project->song->phrases;
  Groove *groove = Groove::GetInstance();

  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    if (queueMode[c] == QM_TICK_START) {
      // Every channel with an immediate request jumps in this same tick.
      queueMode[c] = QM_NONE;
      // A silent channel queued this way plays from here on, like one
      // started by any other queue.
      if (JumpToQueuedRow(c, 0) == RS_PLAYABLE) mixer->SetChannelActive(c);
      // The channel already stands on its new first step; going on would step it a second time in
      // this tick.
      continue;
    }
    if (!mixer->IsChannelActive(c)) continue;
    anyActive = true;
    unsigned char phrase = positions->playPhrase[c];
    // Between the step ticks of its groove a channel keeps its position.
    if (!groove->IsStepTick(c) || phrase == NONE) continue;

    int next = positions->phrasePlayRow[c] + 1;
    if (next >= STEPS) {
      if (playMode == PM_PHRASE) {
        SetPhrasePosition(c, 0);
      } else {
        ChainAdvance(c, 0);
      }
      continue;
    }
    int index = phrase * STEPS + next;
    // -1 stands for no hop, since 0 is a valid target.
    int hop = -1;
    // The step ahead is examined before it is entered. Here the first column wins, unlike the
    // delays in SetPhrasePosition, where the second does.
    if (phrases.cmd1[index] == CMD_HOP) {
      hop = phrases.param1[index] & 0xF;
    } else if (phrases.cmd2[index] == CMD_HOP) {
      hop = phrases.param2[index] & 0xF;
    }
    if (hop >= 0) {
      // The "HOP " step itself is never entered.
      if (playMode == PM_PHRASE) {
        // In phrase mode the hop stays in the same phrase; otherwise it leaves for the next one,
        // so a parameter of 4 enters that phrase at step 4.
        SetPhrasePosition(c, hop);
      } else {
        ChainAdvance(c, hop);
      }
    } else {
      SetPhrasePosition(c, next);
    }
  }
  // With no channel playing, no chain end would ever come; this lets queued live channels start at
  // once.
  if (!anyActive) songRowChanged = true;
}

void Player::StartQueuedChannels() {
  if (playMode != PM_LIVE) return;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    // Active channels are left out: they take their requests at their own phrase or chain end.
    if (mixer->IsChannelActive(c) || !IsStartQueued(queueMode[c])) continue;
    if (JumpToQueuedRow(c, 0) == RS_PLAYABLE) mixer->SetChannelActive(c);
    // Cleared even when the jump found nothing, so a request that cannot be met is not tried again
    // on every tick.
    queueMode[c] = QM_NONE;
  }
}

void Player::TriggerNote(int channel) {
  unsigned char phrase = positions->playPhrase[channel];
  if (phrase == NONE) return;
  const Song *song = project->song;
  int index = phrase * STEPS + positions->phrasePlayRow[channel];
  unsigned char note = song->phrases.note[index];
  unsigned char instrumentByte = song->phrases.instr[index];
  int played = NONE;

  if (note != NONE) {
    // The old note ends even if the new one turns out not to be startable below.
    mixer->StopInstrument(channel);
    I_Instrument *instrument;
    bool isNew = instrumentByte != NONE;
    if (isNew) {
      instrument = BankInstrument(instrumentByte);
    } else {
      // A note without an instrument byte goes to the channel's current instrument, or to
      // instrument 0 when there is none.
      instrument = mixer->GetInstrument(channel);
      if (!instrument) instrument = BankInstrument(0);
    }
    unsigned char chain = positions->playChain[channel];
    int transpose = chain == NONE ? 0 : song->chains.transpose[chain * STEPS + positions->chainPlayRow[channel]];
    // The sum wraps at 256, so a chain transpose of 0xFE lowers by 2: note 60 gives 58, and a
    // project transpose of 12 makes that 70. Results from 0x80 up, such as a note pushed below 0,
    // are not started.
    played = (project->GetTranspose() + ((note + transpose) & 0xFF)) & 0xFF;
    instrumentText[channel][0] = HEX_DIGITS[instrumentByte >> 4];
    instrumentText[channel][1] = HEX_DIGITS[instrumentByte & 0xF];
    if (played < 0x80 && instrument) {
      mixer->StartInstrument(channel, instrument, static_cast<unsigned char>(played), isNew);
      int table = instrument->GetTable();
      // Only a step that names an instrument changes the table; a note without one lets the
      // running table go on.
      if (isNew) {
        if (table < 0) {
          tableRunners[channel].Reset();
        } else {
          tableRunners[channel].SetTable(instrument, table, instrument->GetTableAutomation());
        }
      }
    }
  }

  if (instrumentByte != NONE || played != NONE) {
    // An automated table advances once per note instead of once per tick.
    I_Instrument *sounding = mixer->GetPlayingInstrument(channel);
    if (sounding && sounding->GetTableAutomation()) {
      // A retrigger asked for by this table step is dropped; RunTables acts on retrigger_ alone.
      int ignored = -1;
      tableRunners[channel].Tick(killCount[channel], ignored);
    }
  }
}

// True means that the command is used up here. False passes it on to the playing instrument as
// well, which also happens for "STOP" and "GROV".
bool Player::ProcessPlayerCommand(int channel, uint32_t command, unsigned short parameter) {
  switch (command) {
    case CMD_TMPO:
      if (parameter >= 41 && parameter <= 399) {
        // Update sets the tempo from the project on every tick, so a change made to the sync
        // master alone would be lost at the next one. Values outside 41 to 399 change nothing.
        if (tempoVariable_) tempoVariable_->SetInt(parameter);
        SyncMaster::GetInstance()->SetTempo(parameter);
      }
      return true;
    case CMD_TABLE:
      tableRunners[channel].SetTable(mixer->GetPlayingInstrument(channel), parameter & 0x7F, false);
      return true;
    case CMD_KILL:
      // One more than the parameter, because RunTables counts down in this same tick and 0 means
      // no kill is pending. A parameter of 0 therefore ends the note in the first table tick from
      // now.
      if (mixer->GetPlayingInstrument(channel)) killCount[channel] = (parameter & 0xFF) + 1;
      return true;
    case CMD_STOP:
      if (sequencerMode == SM_SONG) {
        // Runs inside a tick, so the drops are only added up here; the next Stop, Start or Close
        // logs them.
        unloggedDrops_ += Halt();
      } else {
        mixer->StopChannel(channel);
        // In live mode only this channel stops, and a queued start must not bring it back.
        queueMode[channel] = QM_NONE;
      }
      return false;
    case CMD_GROV: {
      Groove *groove = Groove::GetInstance();
      // A high byte other than 0 addresses every channel: 0x0003 sets groove 3 on this channel,
      // 0x0103 on all of them.
      if (parameter < 0x100) {
        groove->SetChannelGroove(channel, parameter);
      } else {
        for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) groove->SetChannelGroove(c, parameter & 0xFF);
      }
      return false;
    }
    default:
      return false;
  }
}

void Player::ProcessPhraseCommands() {
  const PhraseBank &phrases = project->song->phrases;
  Groove *groove = Groove::GetInstance();
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    if (!mixer->IsChannelActive(c)) continue;
    unsigned char phrase = positions->playPhrase[c];
    // Commands apply on the step tick itself, so a delayed note does not delay the commands beside
    // it.
    if (phrase == NONE || !groove->IsStepTick(c)) continue;
    int index = phrase * STEPS + positions->phrasePlayRow[c];
    const uint32_t commands[2] = {phrases.cmd1[index], phrases.cmd2[index]};
    const unsigned short parameters[2] = {phrases.param1[index], phrases.param2[index]};
    for (int k = 0; k < 2; ++k) {
      if (commands[k] == CMD_NONE) continue;
      if (ProcessPlayerCommand(c, commands[k], parameters[k])) continue;
      I_Instrument *instrument = mixer->GetPlayingInstrument(c);
      if (instrument) instrument->ProcessCommand(c, commands[k], parameters[k]);
    }
  }
}

void Player::RunTables() {
  SyncMaster *sync = SyncMaster::GetInstance();
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    retrigger_[c] = -1;
    // Automated tables are left out, as TriggerNote advances them once per note.
    if (!tableRunners[c].IsAutomated()) tableRunners[c].Tick(killCount[c], retrigger_[c]);
  }
  // Kills and retriggers take effect on table ticks. A retrigger from a tick in between is lost,
  // since retrigger_ is set back to -1 on the next one.
  if (!sync->IsTableTick()) return;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    if (killCount[c] != 0) {
      --killCount[c];
      if (killCount[c] == 0) {
        mixer->StopInstrument(c);
        // A note killed in this tick must not be started again by a retrigger.
        continue;
      }
    }
    int r = retrigger_[c];
    if (r < 0) continue;
    unsigned char last = mixer->GetLastNote(c);
    I_Instrument *instrument = mixer->GetPlayingInstrument(c);
    if (last == NONE || !instrument) continue;
    // Offsets above 0x50 count as negative: 0x0C is an octave up, 0xF4 (244) becomes -12, an
    // octave down.
    int offset = r > 0x50 ? r - 256 : r;
    // A note above 127 comes down by octaves until it fits: 120 + 20 = 140 becomes 128, then 116,
    // and so keeps its pitch class.
    int note = last + offset;
    while (note > 127) note -= 12;
    // A note pushed below 0 wraps into 0x80-0xFF and reaches the instrument
    // as such.
    mixer->StopInstrument(c);
    mixer->StartInstrument(c, instrument, static_cast<unsigned char>(note & 0xFF), false);
  }
}

void Player::Update(Observable &, void *) {
  MidiService *midi = MidiService::GetInstance();
  // MIDI and the tempo nudge are served on every tick, also while the player is stopped.
  if (midi) midi->OnTick();
  if (project) project->TrimTempoNudge();
  if (!running || !project || !positions) return;

  SyncMaster *sync = SyncMaster::GetInstance();
  sync->SetTempo(project->GetTempo());

  if (!firstTick) {
    // The grooves advance before StepChannels, which asks them whether this tick is a step.
    Groove::GetInstance()->TickChannels();
    sync->NextTick();
    songRowChanged = false;
    if (queueAllPending) {
      // The jump replaces whatever was queued on the channels; StepChannels carries it out just
      // below.
      for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
        queueMode[c] = QM_TICK_START;
        queuedRow[c] = queueAllRow;
        queuedChainPos[c] = 0;
      }
      queueAllPending = false;
    }
    StepChannels();
    // Must follow StepChannels, which is where songRowChanged gets set.
    if (songRowChanged) StartQueuedChannels();
  }

  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    if (noteDelay[c] == 0) continue;
    // A channel stopped while its note was delayed ("STOP", a queued stop)
    // is stepped by nothing any more: a note started there would never end.
    if (--noteDelay[c] == 0 && mixer->IsChannelActive(c)) TriggerNote(c);
  }

  // Runs after the notes, so that a command reaches the instrument its own step has just started.
  ProcessPhraseCommands();
  // A "STOP" has ended playback: the stop has been announced, and nothing
  // of this tick may follow it.
  if (!running) return;

  // Runs after the phrase commands, so a table or kill set by this step already counts in this
  // tick.
  RunTables();

  firstTick = false;
  // GetLiveIndicator blinks by this time, so its markers stand still while no ticks are played.
  lastTickTime = Now();
  ++tickCount_;
  Notify(PET_UPDATE);
}

// ---------------------------------------------------------------------------
// Queries

void Player::SetSequencerMode(SequencerMode mode) {
  // A running song changes over in place: positions and notes stay, and the new mode governs the
  // next advance. Playback in chain or phrase mode becomes song or live as well.
  if (running) {
    playMode = mode == SM_LIVE ? PM_LIVE : PM_SONG;
    if (positions) positions->playMode = playMode;
  }
  sequencerMode = mode;
}

SequencerMode Player::GetSequencerMode() { return sequencerMode; }

bool Player::IsRunning() { return running; }

bool Player::IsChannelPlaying(int channel) { return mixer->IsChannelActive(ClampChannel(channel)); }

void Player::SetChannelMute(int channel, bool mute) { mixer->SetChannelMute(ClampChannel(channel), mute); }

bool Player::IsChannelMuted(int channel) { return mixer->IsChannelMuted(ClampChannel(channel)); }

const char *Player::GetPlayedNote(int channel) { return mixer->GetPlayedNote(ClampChannel(channel)); }

const char *Player::GetPlayedOctive(int channel) { return mixer->GetPlayedOctive(ClampChannel(channel)); }

// Each result is two characters wide. The channel's text belongs to the player and is overwritten
// by later notes, so callers should not hold on to it.
const char *Player::GetPlayedInstrument(int channel) {
  channel = ClampChannel(channel);
  if (mixer->GetLastNote(channel) == NONE) return "  ";
  if (mixer->IsChannelMuted(channel)) return "--";
  return instrumentText[channel];
}

const char *Player::GetLiveIndicator(int channel) {
  channel = ClampChannel(channel);
  // Chain requests blink slowly, phrase requests faster and tick starts fastest. At t = 1300 the
  // chain marker is hidden (1300 % 500 = 300), while the phrase marker is shown (1300 % 125 = 50).
  uint32_t t = lastTickTime - startTime;
  bool shown;
  switch (queueMode[channel]) {
    case QM_CHAIN_START:
    case QM_CHAIN_STOP:
      shown = t % 500 < 250;
      break;
    case QM_PHRASE_START:
    case QM_PHRASE_STOP:
      shown = t % 125 < 72;
      break;
    case QM_TICK_START:
      shown = t % 75 < 37;
      break;
    default:
      shown = false;
      break;
  }
  if (!shown) return " ";
  if (queueMode[channel] == QM_CHAIN_STOP || queueMode[channel] == QM_PHRASE_STOP) return "_";
  return mixer->IsChannelMuted(channel) ? "-" : ">";
}

QueueMode Player::GetQueueMode(int channel) { return queueMode[ClampChannel(channel)]; }

int Player::GetQueuedRow(int channel) { return queuedRow[ClampChannel(channel)]; }

int Player::GetQueuedChainPos(int channel) { return queuedChainPos[ClampChannel(channel)]; }

double Player::GetPlayTime() {
  AudioOut *out = mixer->GetAudioOut();
  // Start alone sets the origin, so stopping does not bring the value back to 0.
  return out ? out->GetStreamTime() - startStreamTime : 0.0;
}

int Player::GetPlayedBufferPercentage() {
  int group = SyncMaster::GetInstance()->GetTickGroupCount();
  // Refreshed when the tick group changes and held in between. Start sets both group counts to 0,
  // so the old figure stays until the first group is complete.
  if (group != cachedTickGroup) {
    cachedBufferPercentage = mixer->GetPlayedBufferPercentage();
    cachedTickGroup = group;
  }
  return cachedBufferPercentage;
}

unsigned Player::GetDroppedBuffers() {
  // A stopped player reports 0; Halt takes the final count of a run before it clears `running`.
  AudioOut *out = running ? mixer->GetAudioOut() : nullptr;
  return out ? out->GetDroppedBuffers() - droppedAtStart : 0;
}

bool Player::Clipped() { return mixer->Clipped(); }

void Player::StartStreaming(const Path &path) { mixer->StartStreaming(path); }

void Player::StopStreaming() { mixer->StopStreaming(); }

// The reference points into the player and follows the running table; it is not a snapshot.
const TableRunner &Player::GetTableRunner(int channel) const { return tableRunners[ClampChannel(channel)]; }
