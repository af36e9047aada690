/*
 * Gives the views one access point to playback, whether the real engine or a substitute answers.
 * Callers go through Current(), which picks the target on each call from a single atomic pointer,
 * null meaning the built-in forwarder. That forwarder passes calls on to the Player singleton, or
 * to Groove for groove positions.
 */
#include "ui/PlayerState.h"

#include "model/Groove.h"

#include <atomic>

namespace {

// Holds no data of its own: each call fetches the singleton afresh, so nothing here can go stale
// between calls.
class LivePlayerState : public I_PlayerState {
public:
  bool IsRunning() override { return Player::GetInstance()->IsRunning(); }
  bool IsChannelMuted(int channel) override { return Player::GetInstance()->IsChannelMuted(channel); }
  const char *GetPlayedNote(int channel) override { return Player::GetInstance()->GetPlayedNote(channel); }
  const char *GetPlayedOctive(int channel) override { return Player::GetInstance()->GetPlayedOctive(channel); }
  const char *GetPlayedInstrument(int channel) override { return Player::GetInstance()->GetPlayedInstrument(channel); }
  const char *GetLiveIndicator(int channel) override { return Player::GetInstance()->GetLiveIndicator(channel); }
  SequencerMode GetSequencerMode() override { return Player::GetInstance()->GetSequencerMode(); }
  double GetPlayTime() override { return Player::GetInstance()->GetPlayTime(); }
  int GetPlayedBufferPercentage() override { return Player::GetInstance()->GetPlayedBufferPercentage(); }
  unsigned GetDroppedBuffers() override { return Player::GetInstance()->GetDroppedBuffers(); }
  bool Clipped() override { return Player::GetInstance()->Clipped(); }
  bool IsChannelPlaying(int channel) override { return Player::GetInstance()->IsChannelPlaying(channel); }
  QueueMode GetQueueMode(int channel) override { return Player::GetInstance()->GetQueueMode(channel); }
  int GetQueuedRow(int channel) override { return Player::GetInstance()->GetQueuedRow(channel); }
  int GetQueuedChainPos(int channel) override { return Player::GetInstance()->GetQueuedChainPos(channel); }
  // The range check comes before the runner lookup; a channel outside 0 to SONG_CHANNEL_COUNT - 1
  // gives -1, the same answer as no table.
  int GetPlayedTable(int channel) override {
    if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return -1;
    return Player::GetInstance()->GetTableRunner(channel).GetTableNumber();
  }
  // A channel out of range gives 0, which reads like a first row, so only GetPlayedTable's -1
  // tells that there is no table. The column is passed on unchecked.
  int GetPlayedTableRow(int channel, int column) override {
    if (channel < 0 || channel >= SONG_CHANNEL_COUNT) return 0;
    return Player::GetInstance()->GetTableRunner(channel).GetLastRow(column);
  }
  void GetGroovePosition(int channel, int &groove, int &step) override {
    Groove::GetInstance()->GetChannelData(channel, &groove, &step);
  }
  void SetSequencerMode(SequencerMode mode) override { Player::GetInstance()->SetSequencerMode(mode); }
  void SetChannelMute(int channel, bool mute) override { Player::GetInstance()->SetChannelMute(channel, mute); }
  void OnStartButton(PlayMode mode, bool fromLastPosition) override {
    Player::GetInstance()->OnStartButton(mode, fromLastPosition);
  }
  void OnSongStartButton(int firstChannel, int lastChannel, bool requestStop, bool immediate) override {
    Player::GetInstance()->OnSongStartButton(firstChannel, lastChannel, requestStop, immediate);
  }
  void StartStreaming(const Path &path) override { Player::GetInstance()->StartStreaming(path); }
};

LivePlayerState livePlayerState;
// Read on the player's thread as well; installed before playback starts.
std::atomic<I_PlayerState *> installedState(nullptr);

}  // namespace

// The pointer is loaded once into a local, so the null test and the dereference agree even if
// Install runs in between.
I_PlayerState &I_PlayerState::Current() {
  I_PlayerState *state = installedState.load(std::memory_order_acquire);
  return state ? *state : livePlayerState;
}

// The release store pairs with the acquire load in Current(): a thread that sees the new pointer
// also sees what was written to the state before it was installed.
void I_PlayerState::Install(I_PlayerState *state) { installedState.store(state, std::memory_order_release); }
