/*
 * Filters out what it cannot act on, then drives the project or the player under the mixer lock.
 */
#include "input/ApplicationCommandDispatcher.h"

#include "audio/MixerLock.h"
#include "engine/player/Player.h"
#include "input/InputCommands.h"
#include "model/Project.h"

void ApplicationCommandDispatcher::Execute(uint32_t command, float value) {
  // The negated comparison also turns away NaN, which a test for value <= 0.5f would let through.
  if (!(value > 0.5f) || !project_) return;
  if (command != CMD_TEMPO_TAP && command != CMD_QUEUE_ALL) return;
  MixerLock lock;
  if (command == CMD_TEMPO_TAP) {
    project_->OnTempoTap();
  } else {
    Player *player = Player::GetInstance();
    player->SetSequencerMode(SM_LIVE);
    player->OnSongStartButton(0, SONG_CHANNEL_COUNT - 1, false, false);
  }
}
