#include "ui/MixerView.h"

MixerView::MixerView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void MixerView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Mixer");
  DrawMap();
  DrawPlayerInfo();
}

void MixerView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void MixerView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_UP)
    SwitchView(VT_SONG);
}
