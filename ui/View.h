#pragma once

#include "engine/player/Player.h"
#include "engine/player/PlayerEvent.h"
#include "foundation/Observable.h"
#include "platform/GUITypes.h"
#include "ui/ColorIndex.h"
#include "ui/ViewEvent.h"

#include <atomic>
#include <cstdint>

class AppWindow;
class KeyPage;
class ModalView;
class View;
class ViewContext;

// Called when a dialog opened with DoModal has finished, with the view it
// was opened on and the dialog, before the dialog is deleted.
typedef void (*ModalViewCallback)(View &view, ModalView &dialog);

// One screen: draws itself into the window's text buffer and interprets the
// mask of held buttons. The window observes every view; a view asks for a
// switch, a project close or a quit by notifying a ViewEvent.
//
// Threads: everything runs inside the window's event handling with the
// mixer lock held, except OnPlayerUpdate (and the DrawPlayerInfo it calls),
// which runs on the player's thread under the window lock.
class View : public Observable {
public:
  View(AppWindow &window, ViewContext *viewContext);
  // Deletes a dialog still open above the view.
  virtual ~View();

  virtual void DrawView() = 0;
  virtual void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) = 0;
  virtual void OnFocus() = 0;
  virtual void SetColorIndex(ColorIndex index);
  // Cells x..x+width-1, rows y..y+height-1 become blank.
  virtual void ClearRect(int x, int y, int width, int height);
  virtual void DrawString(int x, int y, const char *text, const TextStyle &style = TextStyle());
  virtual void ProcessButtonMask(unsigned short mask, bool pressed) = 0;
  // The screen's key page: the rows of the tables it dispatches on.
  virtual void DescribeKeys(KeyPage &page) { (void)page; }
  // A short word for a gesture waiting for its second half, or null;
  // FinishDrawView shows it on row 2, at most six characters.
  virtual const char *PendingWord() { return nullptr; }
  // Whether the channel strip marks muted channels while stopped too.
  virtual bool ShowsMutesWhileStopped() { return false; }
  // Work the view runs beside the main loop has news (main thread, without
  // the mixer lock); nothing by default.
  virtual void OnBackgroundEvent() {}
  // The program is leaving: background work ends now; nothing by default.
  virtual void StopBackgroundWork() {}

  // Blanks the pending text buffer; every DrawView starts with it.
  void ClearTextBuffer();
  // The top-left cell of the main area: (10, 4), (10, 7) on a small screen.
  CellPoint GetAnchor();
  CellPoint GetTitlePosition() { return CellPoint(0, 0); }

  // `count` row numbers in hex from `first` (modulo 256), from the
  // anchor's row down.
  void DrawRowNumbers(int x, int first, int count);
  // The end of every screen's DrawView: the map, the channel strip and,
  // while the player runs, what the screen shows of it.
  void FinishDrawView();
  // The screen map in the left margin, the current view's letter marked.
  void DrawMap();
  // The channel strip on the last three rows.
  void DrawPlayerInfo();
  void DrawPendingWord();

  // The window's entry: a dialog open above gets the buttons first.
  void ProcessButton(unsigned short mask, bool pressed);
  // A key typed on the desktop keyboard, by its key name, and a note played
  // on a MIDI keyboard: true when the screen took it (the phrase screen's
  // note entry), and then nothing else may act on it. A screen with a
  // dialog open above takes neither.
  bool TakeKey(const char *keyName);
  bool TakeNote(int note);
  // Draws the view (when dirty, if a dialog is open) and the dialogs above.
  void Redraw();
  // Opens `dialog` above the view; the view owns it until it finishes.
  void DoModal(ModalView *dialog, ModalViewCallback completion = nullptr);
  // The innermost dialog open above the view, or the view itself.
  View &TopView();
  ModalView *GetModal() { return modal_; }

  // START as the screen's play button: the player starts or stops in
  // `mode`, and the screen is drawn again to show it.
  void PressStart(PlayMode mode, bool fromLastPosition);

  // Tells the observers (the window).
  void Notify(ViewEvent &event);
  // Asks the window to make `type` current.
  void SwitchView(ViewType type);

  void SetDirty(bool dirty) { isDirty_ = dirty; }
  bool IsDirty() const { return isDirty_; }
  ViewType GetViewType() const { return viewType_; }
  void SetViewType(ViewType type) { viewType_ = type; }
  bool HasFocus() const { return hasFocus_; }
  void SetFocus(bool focus) { hasFocus_ = focus; }
  int GetMode() const { return mode_; }

  // Asks for RebuildView once the button being handled is over, or before
  // the next draw, whichever comes first. A form whose fields are rebuilt
  // on a notification must not delete them inside the notification: the
  // field that caused it may still be on the stack, with more directions
  // of the same mask to handle.
  void RequestRebuild();
  bool IsRebuildPending() const { return rebuildPending_; }

  AppWindow &GetWindow() { return w_; }

  // The view's own cursor beyond the view context's, as two numbers, so
  // that undo can bring the musician back to an edit; none by default.
  // SetEditCursor is called after the view has been switched to.
  virtual void GetEditCursor(int &first, int &second) { first = second = 0; }
  virtual void SetEditCursor(int first, int second) {
    (void)first;
    (void)second;
  }
  ViewContext *GetViewContext() { return viewContext_; }

  // The rows of a view's main area: 22, or 16 on a window narrower than 320
  // pixels. Fixed by the first View constructed.
  static int ViewRows();
  static bool SmallScreen();

protected:
  // The work RequestRebuild postpones; nothing by default.
  virtual void RebuildView() {}
  // What TakeKey and TakeNote ask of the screen; nothing is taken by
  // default.
  virtual bool OnKey(const char *keyName) {
    (void)keyName;
    return false;
  }
  virtual bool OnNote(int note) {
    (void)note;
    return false;
  }

  AppWindow &w_;
  ViewContext *viewContext_;
  int mode_;
  // Set while a button is handled (mixer lock) and cleared by the redraw
  // that follows (window lock), possibly on two threads.
  std::atomic<bool> isDirty_;
  ViewType viewType_;
  bool hasFocus_;
  ModalView *modal_;
  ModalViewCallback modalCallback_;

private:
  void RunPendingRebuild();

  // Set and cleared under the mixer lock (buttons and redraws both hold it).
  bool rebuildPending_;

  View(const View &) = delete;
  View &operator=(const View &) = delete;
};
