#pragma once

#include "ui/KeyTable.h"
#include "ui/View.h"

// The groove screen: the 16 steps (tick counts 1-15, or empty) of the
// current groove, edited in place, with the step the current channel
// plays when it follows this groove.
//
// Threads: buttons under the mixer lock; OnPlayerUpdate on the player's
// thread under the window lock.
class GrooveView : public View {
public:
  GrooveView(AppWindow &window, ViewContext *viewContext);
  ~GrooveView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override {}
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;

  void GetEditCursor(int &first, int &second) override {
    first = row_;
    second = 0;
  }
  void SetEditCursor(int first, int) override {
    row_ = first < 0 ? 0 : (first > 15 ? 15 : first);
    SetDirty(true);
  }
  int GetCursorRow() const { return row_; }

private:
  // The current groove, kept within the 32.
  int CurrentGroove();
  unsigned char *Steps();
  // The cursor step changed by `delta`, kept within 1..15; an empty step
  // counts as the longest.
  void ChangeStep(int delta);

  int row_;
  // The step the marker was last drawn on, -1 when none.
  int markerRow_;
  KeyTable keys_;
};
