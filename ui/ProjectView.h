#pragma once

#include "ui/View.h"

// The project screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class ProjectView : public View {
public:
  ProjectView(AppWindow &window, ViewContext *viewContext);
  ~ProjectView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
