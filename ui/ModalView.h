#pragma once

#include "ui/View.h"

// A framed dialog centred on the screen, drawn over the view it was opened
// on. Everything it draws is relative to its content area, which SetWindow
// places. It lives until the first button event after which IsFinished is
// true; the parent then runs the completion and deletes it.
class ModalView : public View {
public:
  // Shares the parent's window and view context.
  explicit ModalView(View &parent);
  ~ModalView() override {}

  void ClearRect(int x, int y, int width, int height) override;
  void DrawString(int x, int y, const char *text, const TextStyle &style = TextStyle()) override;
  // Dialogs do not follow playback; a dialog that does overrides it.
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
  void OnFocus() override {}

  // Sizes (at most 36 x 26 cells), centres and frames the content area.
  // Call it first in DrawView.
  void SetWindow(int width, int height);
  void EndModal(int value);
  bool IsFinished() const { return finished_; }
  int GetReturnCode() const { return returnCode_; }
  // Screen cell of the content area's top-left corner.
  CellPoint GetContentOrigin() const { return CellPoint(left_, top_); }

protected:
  bool finished_;
  int returnCode_;
  int left_;
  int top_;
};
