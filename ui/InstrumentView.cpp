#include "ui/InstrumentView.h"

InstrumentView::InstrumentView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void InstrumentView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Instrument");
  DrawMap();
  DrawPlayerInfo();
}

void InstrumentView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void InstrumentView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_LEFT)
    SwitchView(VT_PHRASE);
  else if (mask & EPBM_DOWN)
    SwitchView(VT_TABLE2);
}
