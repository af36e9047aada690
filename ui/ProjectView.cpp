#include "ui/ProjectView.h"

ProjectView::ProjectView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext) {}

void ProjectView::DrawView() {
  ClearTextBuffer();
  SetColorIndex(CI_NORMAL);
  CellPoint title = GetTitlePosition();
  DrawString(title.x, title.y, "Project");
  DrawMap();
  DrawPlayerInfo();
}

void ProjectView::OnPlayerUpdate(PlayerEventKind, unsigned int) { DrawPlayerInfo(); }

void ProjectView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_R) == 0) return;
  if (mask & EPBM_DOWN)
    SwitchView(VT_SONG);
}
