#pragma once

#include "ui/View.h"

// The phrase screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class PhraseView : public View {
public:
  PhraseView(AppWindow &window, ViewContext *viewContext);
  ~PhraseView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
};
