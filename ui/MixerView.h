#pragma once

#include "ui/KeyTable.h"
#include "ui/StatusColumn.h"
#include "ui/View.h"

// The mixer screen: the bus of each of the eight channels, the mixer
// column, and the playback status lines (clip, audio load, battery, time).
class MixerView : public View {
public:
  MixerView(AppWindow &window, ViewContext *viewContext);
  ~MixerView() override {}

  void DrawView() override;
  // The status column; on the player's thread under the window lock.
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  // Acts on presses only: a release with another button still held would
  // otherwise repeat what that button does.
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;
  bool ShowsMutesWhileStopped() override { return true; }

private:
  void MoveColumn(int by);

  StatusColumn status_;
  KeyTable keys_;
};
