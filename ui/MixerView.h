#pragma once

#include "ui/View.h"

// The mixer screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class MixerView : public View {
public:
  MixerView(AppWindow &window, ViewContext *viewContext);
  ~MixerView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
