#include "ui/GrooveView.h"

GrooveView::GrooveView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void GrooveView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Groove");
  DrawMap();
  DrawPlayerInfo();
}

void GrooveView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void GrooveView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_DOWN)
    SwitchView(VT_PHRASE);
}
