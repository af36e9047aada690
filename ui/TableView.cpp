#include "ui/TableView.h"

TableView::TableView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void TableView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Table");
  DrawMap();
  DrawPlayerInfo();
}

void TableView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void TableView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  // One object serves both table screens; its type says which one it is.
  if (viewType_ == VT_TABLE2) {
    if (mask & EPBM_LEFT) SwitchView(VT_TABLE);
    else if (mask & EPBM_UP) SwitchView(VT_INSTRUMENT);
  } else {
    if (mask & EPBM_RIGHT) SwitchView(VT_TABLE2);
    else if (mask & EPBM_UP) SwitchView(VT_PHRASE);
  }
}
