#pragma once

#include "foundation/Path.h"
#include "foundation/T_SimpleList.h"
#include "ui/KeyTable.h"
#include "ui/View.h"

#include <string>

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
  // The list of a browsing dialog: `rows` entries from `top`, from content
  // row 1, each shown as `text` gives it cut to `width` cells, the selected
  // one highlighted.
  void DrawEntries(T_SimpleList<Path> &entries, int top, int rows, int selected, int width,
                   std::string (*text)(Path &));
  // Each label centred on its column, the current one inverted.
  void DrawButtons(const char *const labels[], const int centres[], int count, int row, int current);
  // Null past the end.
  static Path *EntryAt(T_SimpleList<Path> &entries, int index);
  // index + by, round the ends of a list of `count` (at least 1).
  static int WrapIndex(int index, int by, int count);
  // The plain moves of a browsing dialog, for a press without A or B:
  // nothing with R held; exactly LEFT or RIGHT steps `button` round the
  // `buttonCount` buttons (and marks the dialog dirty); exactly UP or DOWN
  // is returned as the step of the selection, -1 or 1. Anything else: 0.
  int ListMove(unsigned short mask, int &button, int buttonCount);

public:
  // The table of a browsing dialog: B + UP/DOWN a page, A the button,
  // the plain moves of ListMove.
  enum BrowseAction { BA_PAGE = 1, BA_ACT, BA_LIST };
  static const KeyTable &BrowseKeys();

protected:
  bool finished_;
  int returnCode_;
  int left_;
  int top_;
};
