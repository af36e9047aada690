#pragma once

#include "ui/View.h"

// The instrument screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class InstrumentView : public View {
public:
  InstrumentView(AppWindow &window, ViewContext *viewContext);
  ~InstrumentView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
