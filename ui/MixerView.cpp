#include "ui/MixerView.h"

#include "audio/Mixer.h"
#include "session/ViewContext.h"
#include "ui/PlayerState.h"

#include <cstdio>

namespace {

const int CHANNELS = 8;
const int FIRST_COLUMN = 10;  // channel i at 10 + 3i
const int COLUMN_SPACING = 3;

}  // namespace

MixerView::MixerView(AppWindow &window, ViewContext *viewContext) : View(window, viewContext) {}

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

void MixerView::MoveColumn(int by) {
  if (!viewContext_) return;
  int column = viewContext_->mixerColumn + by;
  if (column < 0) column = 0;
  if (column > CHANNELS - 1) column = CHANNELS - 1;
  viewContext_->mixerColumn = column;
  isDirty_ = true;
}

void MixerView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) return;
  I_PlayerState &player = I_PlayerState::Current();
  if (!(mask & (EPBM_A | EPBM_B))) {
    if ((mask & EPBM_R) && (mask & EPBM_UP)) {
      SwitchView(VT_SONG);
      return;
    }
    if ((mask & EPBM_R) && (mask & EPBM_START)) player.OnStartButton(PM_SONG, true);
  }
  if (!(mask & (EPBM_R | EPBM_L))) {
    if (mask & EPBM_START) player.OnStartButton(PM_SONG, false);
    if (mask & EPBM_LEFT) MoveColumn(-1);
    if (mask & EPBM_RIGHT) MoveColumn(1);
  }
}
