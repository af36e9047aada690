/*
 * Keeps the open project at hand for the views and turns mute and solo gestures into per-channel
 * calls on the current player. The live mute states stay in the player; the copy kept here is the
 * one that starting a solo saves and ending it puts back. Reset only forgets the pointers and
 * deletes nothing.
 */
#include "ui/UIController.h"

#include "ui/PlayerState.h"

namespace {

int ClampChannel(int channel) {
  return channel < 0 ? 0 : channel > SONG_CHANNEL_COUNT - 1 ? SONG_CHANNEL_COUNT - 1 : channel;
}

}  // namespace

UIController::UIController() : project_(nullptr), viewContext_(nullptr) {
  for (bool &mute : savedMute_) mute = false;
}

void UIController::Init(Project *project, ViewContext *viewContext) {
  project_ = project;
  viewContext_ = viewContext;
}

void UIController::Reset() {
  project_ = nullptr;
  viewContext_ = nullptr;
}

void UIController::UnMuteAll() {
  I_PlayerState *player = &I_PlayerState::Current();
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) player->SetChannelMute(c, false);
}

void UIController::ToggleMute(int from, int to) {
  I_PlayerState *player = &I_PlayerState::Current();
  // Clamping both ends keeps the channel valid: with eight channels, 6..9 flips 6 and 7.
  for (int c = ClampChannel(from); c <= ClampChannel(to); ++c) player->SetChannelMute(c, !player->IsChannelMuted(c));
}

void UIController::Solo(int from, int to, bool start) {
  I_PlayerState *player = &I_PlayerState::Current();
  if (start) {
    // Saved in a pass of its own, before the solo changes any mute.
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) savedMute_[c] = player->IsChannelMuted(c);
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) player->SetChannelMute(c, c < from || c > to);
  } else {
    for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) player->SetChannelMute(c, savedMute_[c]);
  }
}
