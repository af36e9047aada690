#pragma once

#include "ui/View.h"

// The chain screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class ChainView : public View {
public:
  ChainView(AppWindow &window, ViewContext *viewContext);
  ~ChainView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
