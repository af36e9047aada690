#pragma once

#include "ui/View.h"

// The groove screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class GrooveView : public View {
public:
  GrooveView(AppWindow &window, ViewContext *viewContext);
  ~GrooveView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
