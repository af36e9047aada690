/*
 * Common ground of the screens: buttons, keys and notes come in, a redraw goes out, and dialogs
 * stack above a view. Input goes down the chain of dialogs or to the screen's own handler, which
 * marks the view dirty; the window is then told, and Redraw draws and clears the mark. Rebuilds
 * asked for in a handler wait until it has returned. The size of the main area is shared by all
 * views and measured once.
 */
#include "ui/View.h"

#include "session/ViewContext.h"
#include "ui/AppWindow.h"
#include "ui/ModalView.h"
#include "ui/PlayerState.h"

#include <cstdio>

namespace {

const int FULL_VIEW_ROWS = 22;
const int SMALL_VIEW_ROWS = 16;
const int STRIP_COLUMN = 10;
const int STRIP_SPACING = 3;
const int STRIP_OFFSET = 23;  // below the anchor row
// The word of a gesture in progress: on a row no screen draws on.
const int PENDING_WORD_ROW = 2;
const int PENDING_WORD_WIDTH = 6;

// Fixed by the first View ever constructed, from the window's width.
int viewRows = 0;
bool smallScreen = false;

}  // namespace

View::View(AppWindow &window, ViewContext *viewContext)
    : w_(window), viewContext_(viewContext), mode_(0), isDirty_(false), viewType_(VT_SONG), hasFocus_(false),
      modal_(nullptr), modalCallback_(nullptr), rebuildPending_(false) {
  // Zero means not measured yet; later views keep the first answer, whatever their window's width.
  if (viewRows == 0) {
    CellRect rect = window.GetRect();
    smallScreen = rect.Width() < LOGICAL_SCREEN_WIDTH;
    viewRows = smallScreen ? SMALL_VIEW_ROWS : FULL_VIEW_ROWS;
  }
  if (viewContext_) viewContext_->viewRows = viewRows;
}

View::~View() { delete modal_; }

// Before the first view exists this answers with the full height.
int View::ViewRows() { return viewRows ? viewRows : FULL_VIEW_ROWS; }

bool View::SmallScreen() { return smallScreen; }

void View::SetColorIndex(ColorIndex index) { w_.SetColorIndex(index); }

void View::ClearRect(int x, int y, int width, int height) { w_.ClearRect(CellRect(x, y, x + width, y + height)); }

void View::DrawString(int x, int y, const char *text, const TextStyle &style) {
  w_.DrawString(text, CellPoint(x, y), style);
}

void View::ClearTextBuffer() { w_.ClearTextBuffer(false); }

CellPoint View::GetAnchor() { return CellPoint(10, (SCREEN_ROWS - ViewRows()) / 2); }

void View::DrawMap() {
  if (SmallScreen()) return;
  CellPoint anchor = GetAnchor();
  SetColorIndex(CI_HILITE1);
  DrawString(0, anchor.y, "P G ");
  DrawString(0, anchor.y + 1, "SCPI");
  DrawString(0, anchor.y + 2, "  TT");

  // Song and mixer have no case below, so both mark the S at the left of the middle row.
  int x = 0, dy = 1;
  const char *letter = "S";
  switch (viewType_) {
    case VT_CHAIN:
      x = 1;
      letter = "C";
      break;
    case VT_PHRASE:
      x = 2;
      letter = "P";
      break;
    case VT_INSTRUMENT:
      x = 3;
      letter = "I";
      break;
    case VT_PROJECT:
      x = 0;
      dy = 0;
      letter = "P";
      break;
    case VT_GROOVE:
      x = 2;
      dy = 0;
      letter = "G";
      break;
    case VT_TABLE:
      x = 2;
      dy = 2;
      letter = "T";
      break;
    case VT_TABLE2:
      x = 3;
      dy = 2;
      letter = "T";
      break;
    default:
      break;
  }
  SetColorIndex(CI_HILITE2);
  DrawString(x, anchor.y + dy, letter);
}

void View::DrawPlayerInfo() {
  if (SmallScreen()) return;
  I_PlayerState &player = I_PlayerState::Current();
  int current = viewContext_ ? viewContext_->songColumn : 0;
  int row = GetAnchor().y + STRIP_OFFSET;
  bool running = player.IsRunning();
  for (int channel = 0; channel < SONG_CHANNEL_COUNT; ++channel) {
    // Two-character texts three columns apart leave one blank between channels; channel 7 starts
    // at 10 + 3 * 7 = 31.
    int x = STRIP_COLUMN + STRIP_SPACING * channel;
    SetColorIndex(channel == current ? CI_HILITE2 : CI_HILITE1);
    if (running) {
      // Each text shares one buffer in the player: drawn before the next.
      DrawString(x, row, player.GetPlayedNote(channel));
      DrawString(x, row + 1, player.GetPlayedOctive(channel));
      DrawString(x, row + 2, player.GetPlayedInstrument(channel));
    } else {
      // Where the screen shows mutes while stopped, the mark the playing
      // strip gives a muted channel.
      const char *mark = ShowsMutesWhileStopped() && player.IsChannelMuted(channel) ? "--" : "  ";
      // Blanks overwrite the note that the playing strip may have left in the buffer.
      DrawString(x, row, "  ");
      DrawString(x, row + 1, mark);
      DrawString(x, row + 2, mark);
    }
  }
}

void View::ProcessButton(unsigned short mask, bool pressed) {
  // Cleared first, so that the test at the end sees only what this button, or a rebuild still
  // pending, has marked.
  isDirty_ = false;
  if (modal_) {
    modal_->ProcessButton(mask, pressed);
    if (modal_->IsFinished()) {
      // Forgotten before the completion runs, which may open the next
      // dialog on this view.
      ModalView *finished = modal_;
      ModalViewCallback completion = modalCallback_;
      modal_ = nullptr;
      modalCallback_ = nullptr;
      if (completion) completion(*this, *finished);
      // Deleted only now, because the completion receives the dialog by reference.
      delete finished;
      // The view must be drawn again where the dialog covered it.
      isDirty_ = true;
    }
  } else {
    // The word of a gesture in progress shows (and goes) at once, on every
    // screen that names one.
    const char *word = PendingWord();
    ProcessButtonMask(mask, pressed);
    // This compares pointers, not letters: a screen should return the same literal for as long as
    // the gesture stays the same.
    if (PendingWord() != word) isDirty_ = true;
  }
  // The handler has returned, so no field is still at work on the stack. It runs before the dirty
  // test, so a mark made by the rebuild counts too.
  RunPendingRebuild();
  if (isDirty_) w_.SetDirty();
}

bool View::TakeKey(const char *keyName) {
  if (modal_ || !keyName) return false;
  isDirty_ = false;
  const bool taken = OnKey(keyName);
  if (isDirty_) w_.SetDirty();
  return taken;
}

bool View::TakeNote(int note) {
  if (modal_) return false;
  isDirty_ = false;
  const bool taken = OnNote(note);
  if (isDirty_) w_.SetDirty();
  return taken;
}

void View::RequestRebuild() {
  rebuildPending_ = true;
  isDirty_ = true;
}

void View::RunPendingRebuild() {
  if (!rebuildPending_) return;
  // Cleared before the call, so that a request made during RebuildView stays pending for the next
  // run.
  rebuildPending_ = false;
  RebuildView();
}

void View::Redraw() {
  RunPendingRebuild();
  if (modal_) {
    // A clean view is left as it is under the dialog, which is redrawn either way.
    if (isDirty_) DrawView();
    modal_->Redraw();
  } else {
    DrawView();
  }
  isDirty_ = false;
}

void View::DoModal(ModalView *dialog, ModalViewCallback completion) {
  if (!dialog) return;
  // One dialog per view: a second one opens above the first.
  if (modal_) {
    // The innermost view has no dialog of its own, so this second call goes straight to the
    // opening below.
    modal_->TopView().DoModal(dialog, completion);
    return;
  }
  modal_ = dialog;
  modalCallback_ = completion;
  // The dialog is already in place here, so one that it opens from OnFocus lands above it.
  modal_->OnFocus();
  isDirty_ = true;
}

View &View::TopView() { return modal_ ? modal_->TopView() : *this; }

void View::Notify(ViewEvent &event) {
  SetChanged();
  NotifyObservers(&event);
}

void View::SwitchView(ViewType type) {
  // The event points at this local, which is gone after the call; an observer that needs the type
  // later must copy it.
  ViewType requested = type;
  ViewEvent event(VET_SWITCH_VIEW, &requested);
  Notify(event);
}

void View::PressStart(PlayMode mode, bool fromLastPosition) {
  I_PlayerState::Current().OnStartButton(mode, fromLastPosition);
  SetDirty(true);
}

void View::DrawRowNumbers(int x, int first, int count) {
  CellPoint anchor = GetAnchor();
  char text[8];
  SetColorIndex(CI_HILITE1);
  for (int i = 0; i < count; ++i) {
    // Wraps after FF: with `first` 250, the row at i = 10 is 260, printed as "04".
    snprintf(text, sizeof(text), "%2.2X", (first + i) & 0xFF);
    DrawString(x, anchor.y + i, text);
  }
}

void View::DrawPendingWord() {
  char text[PENDING_WORD_WIDTH + 1];
  const char *word = PendingWord();
  // Padded and cut to exactly six characters, so a shorter word erases a longer one and a null
  // word blanks the cells.
  snprintf(text, sizeof(text), "%-*.*s", PENDING_WORD_WIDTH, PENDING_WORD_WIDTH, word ? word : "");
  SetColorIndex(CI_HILITE1);
  DrawString(0, PENDING_WORD_ROW, text);
}

void View::FinishDrawView() {
  DrawPendingWord();
  SetColorIndex(CI_NORMAL);
  DrawMap();
  DrawPlayerInfo();
  // Called directly, so that a freshly drawn screen shows the playing state without waiting for
  // the player's next event.
  if (I_PlayerState::Current().IsRunning()) OnPlayerUpdate(PET_UPDATE, 0);
}
