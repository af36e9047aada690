/*
 * Draws the bus numbers of the eight channels in one row and turns button presses into channel
 * moves, playback and the switch to the song screen. The selected channel is held in the view
 * context, not in the view. ProcessButtonMask looks a press up in the key table and switches on
 * the action of the row found. A move only changes the column and sets isDirty_; DrawView shows
 * the result.
 */
#include "ui/MixerView.h"

#include "audio/Mixer.h"
#include "session/ViewContext.h"
#include "ui/KeyPage.h"
#include "ui/PlayerState.h"

#include <cstdio>

namespace {

const int CHANNELS = 8;
const int FIRST_COLUMN = 10;  // channel i at 10 + 3i
const int COLUMN_SPACING = 3;

}  // namespace

namespace {

enum MixerAction { MA_SONG_VIEW = 1, MA_START_FROM_LAST, MA_PLAIN };

// START and the two arrows may come together: each does its part.
const KeyRow MIXER_KEYS[] = {
    {EPBM_R | EPBM_UP, 0, EPBM_A | EPBM_B, MA_SONG_VIEW, 0, "R + UP", "song screen"},
    {EPBM_R | EPBM_START, 0, EPBM_A | EPBM_B, MA_START_FROM_LAST, 0, "R + START", "play from last start"},
    {0, EPBM_START | EPBM_LEFT | EPBM_RIGHT, EPBM_R | EPBM_L, MA_PLAIN, 0, "START, LEFT/RIGHT", "play/stop, channel"},
};

}  // namespace

MixerView::MixerView(AppWindow &window, ViewContext *viewContext) : View(window, viewContext) { keys_.Add(MIXER_KEYS); }

void MixerView::DrawView() {
  ClearTextBuffer();
  I_PlayerState &player = I_PlayerState::Current();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, player.GetSequencerMode() == SM_LIVE ? "Live" : "Song");

  Mixer *mixer = Mixer::GetInstance();
  int current = viewContext_ ? viewContext_->mixerColumn : 0;
  int y = GetAnchor().y;
  for (int channel = 0; channel < CHANNELS; ++channel) {
    // Room for three characters and the terminator. Three is also the column spacing, so even a
    // cut-off longer value cannot run into the next channel.
    char text[4];
    snprintf(text, sizeof(text), "%2.2X", mixer->GetBus(channel));
    bool selected = channel == current;
    SetColorIndex(selected ? CI_HILITE2 : CI_NORMAL);
    DrawString(FIRST_COLUMN + COLUMN_SPACING * channel, y, text, TextStyle(selected));
  }
  FinishDrawView();
}

// The time moves down a row once the battery is known: nothing of an
// earlier layout may stay behind.
void MixerView::OnPlayerUpdate(PlayerEventKind, unsigned int) {
  status_.Clear(*this);
  status_.Draw(*this, true);
  DrawPlayerInfo();
}

// Stops at the ends instead of wrapping: LEFT on channel 0 stays on 0, RIGHT on 7 stays on 7.
void MixerView::MoveColumn(int by) {
  if (!viewContext_) return;
  int column = viewContext_->mixerColumn + by;
  if (column < 0) column = 0;
  if (column > CHANNELS - 1) column = CHANNELS - 1;
  viewContext_->mixerColumn = column;
  isDirty_ = true;
}

void MixerView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Mixer");
  page.Add(keys_);
}

void MixerView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;
  const KeyRow *row = keys_.Find(mask);
  if (!row) return;
  I_PlayerState &player = I_PlayerState::Current();
  switch (row->action) {
    case MA_SONG_VIEW:
      SwitchView(VT_SONG);
      break;
    case MA_START_FROM_LAST:
      player.OnStartButton(PM_SONG, true);
      break;
    case MA_PLAIN:
      // Separate tests, as one mask can hold several of these buttons. With both arrows on channel
      // 3 the column goes to 2 and back to 3; on channel 0 the first move is clamped, so it ends
      // on 1.
      if (mask & EPBM_START) player.OnStartButton(PM_SONG, false);
      if (mask & EPBM_LEFT) MoveColumn(-1);
      if (mask & EPBM_RIGHT) MoveColumn(1);
      break;
    default:
      break;
  }
}
