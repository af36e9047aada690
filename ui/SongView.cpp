#include "ui/SongView.h"

SongView::SongView(AppWindow &window, ViewContext *viewContext, const char *projectName)
    : View(window, viewContext), projectName_(projectName ? projectName : "") {}

void SongView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, ("Song - " + projectName_).c_str());
  DrawMap();
  DrawPlayerInfo();
}

void SongView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void SongView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_RIGHT)
    SwitchView(VT_CHAIN);
  else if (mask & EPBM_UP)
    SwitchView(VT_PROJECT);
  else if (mask & EPBM_DOWN)
    SwitchView(VT_MIXER);
}
