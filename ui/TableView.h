#pragma once

#include "ui/View.h"

// The table screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class TableView : public View {
public:
  TableView(AppWindow &window, ViewContext *viewContext);
  ~TableView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
