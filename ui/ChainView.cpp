#include "ui/ChainView.h"

ChainView::ChainView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void ChainView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Chain");
  DrawMap();
  DrawPlayerInfo();
}

void ChainView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void ChainView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_LEFT)
    SwitchView(VT_SONG);
  else if (mask & EPBM_RIGHT)
    SwitchView(VT_PHRASE);
}
