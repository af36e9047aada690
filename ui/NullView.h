#pragma once

#include "ui/View.h"

// The background while no project is open: the build banner under the
// project selection. Buttons go to the dialog above it.
class NullView : public View {
public:
  NullView(AppWindow &window, ViewContext *viewContext);
  ~NullView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short, bool) override {}
  // No keys of its own: the project selection is always open above it.
  void DescribeKeys(KeyPage &page) override;
};
