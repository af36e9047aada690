#pragma once

#include "ui/View.h"

#include <string>

// The song screen: its title and the screen map for now; R and a
// direction move to the neighbouring screens.
class SongView : public View {
public:
  SongView(AppWindow &window, ViewContext *viewContext, const char *projectName);
  ~SongView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;

private:
  std::string projectName_;
};
