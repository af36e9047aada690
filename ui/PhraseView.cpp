#include "ui/PhraseView.h"

PhraseView::PhraseView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void PhraseView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Phrase");
  DrawMap();
  DrawPlayerInfo();
}

void PhraseView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void PhraseView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_LEFT)
    SwitchView(VT_CHAIN);
  else if (mask & EPBM_RIGHT)
    SwitchView(VT_INSTRUMENT);
  else if (mask & EPBM_UP)
    SwitchView(VT_GROOVE);
  else if (mask & EPBM_DOWN)
    SwitchView(VT_TABLE);
}
