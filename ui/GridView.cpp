#include "ui/GridView.h"

#include "session/ViewContext.h"
#include "ui/PlayerState.h"
#include "ui/UIController.h"

GridView::GridView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), selecting_(false), anchorColumn_(0), anchorRow_(0), pendingCount_(0) {}

void GridView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) {
    ProcessRelease(mask);
    return;
  }
  // A mute or solo whose R was let go first stays in force: the next press
  // forgets the gesture, so that a later release cannot undo it. Inside a
  // selection too, where the mode goes back to selecting.
  if (mode_ == GM_MUTED || mode_ == GM_SOLOED) mode_ = selecting_ ? GM_SELECTING : GM_IDLE;

  unsigned short rest = mask;
  bool startSelection = false;
  if (mode_ == GM_PICKED) {
    mode_ = GM_IDLE;
    if (mask == EPBM_A) {
      AllocateAtCursor();
      return;
    }
  } else if (mode_ == GM_CLONE_OR_SELECT) {
    if (Held(mask, EPBM_A | EPBM_L)) {
      mode_ = GM_IDLE;
      CloneAtCursor();
      rest = mask & ~(EPBM_A | EPBM_L);
    } else {
      mode_ = GM_SELECTING;
      startSelection = true;
    }
  }

  if (startSelection) {
    selecting_ = true;
    int column, row;
    GetCursor(column, row);
    SetAnchor(column, row);
    SaveCursor();
    SetDirty(true);
  }
  if (selecting_) {
    ProcessSelectionPress(rest);
  } else {
    mode_ = GM_IDLE;
    ProcessNormalPress(rest);
  }
  if ((mask & EPBM_A) == 0) ResolvePendingEdits();
}

// Only a mute or a solo reacts to a release: with R still held, the
// gesture was a tap of B or A over R, and letting go undoes it.
void GridView::ProcessRelease(unsigned short mask) {
  if ((mask & EPBM_R) == 0) return;
  int first, last;
  if (mode_ == GM_MUTED) {
    GetMuteRange(first, last);
    UIController::GetInstance()->ToggleMute(first, last);
    mode_ = GM_IDLE;
    SetDirty(true);
  } else if (mode_ == GM_SOLOED) {
    GetMuteRange(first, last);
    UIController::GetInstance()->Solo(first, last, false);
    mode_ = GM_IDLE;
    SetDirty(true);
  }
}

void GridView::GetMuteRange(int &first, int &last) { first = last = viewContext_ ? viewContext_->songColumn : 0; }

int GridView::Chain() {
  int chain = viewContext_->currentChain;
  return chain < 0 || chain >= CHAIN_COUNT ? 0 : chain;
}

void GridView::ToggleMute() {
  int first, last;
  GetMuteRange(first, last);
  UIController::GetInstance()->ToggleMute(first, last);
  mode_ = GM_MUTED;
  SetDirty(true);
}

void GridView::StartSolo() {
  int first, last;
  GetMuteRange(first, last);
  UIController::GetInstance()->Solo(first, last, true);
  mode_ = GM_SOLOED;
  SetDirty(true);
}

void GridView::UnMuteAll() {
  UIController::GetInstance()->UnMuteAll();
  SetDirty(true);
}

void GridView::RecordEdit(int cell) {
  for (int i = 0; i < pendingCount_; ++i)
    if (pendingEdits_[i] == cell) return;
  if (pendingCount_ == MAX_PENDING_EDITS) {
    // Cannot happen with the screens' grids; marking early is harmless.
    MarkEditUsed(cell);
    return;
  }
  pendingEdits_[pendingCount_++] = cell;
}

void GridView::ResolvePendingEdits() {
  for (int i = 0; i < pendingCount_; ++i) MarkEditUsed(pendingEdits_[i]);
  pendingCount_ = 0;
}

GridRect GridView::GetSelection() {
  int column, row;
  GetCursor(column, row);
  GridRect rect;
  rect.left = column < anchorColumn_ ? column : anchorColumn_;
  rect.right = column < anchorColumn_ ? anchorColumn_ : column;
  rect.top = row < anchorRow_ ? row : anchorRow_;
  rect.bottom = row < anchorRow_ ? anchorRow_ : row;
  return rect;
}

void GridView::LeaveSelection() {
  RestoreCursor();
  selecting_ = false;
  mode_ = GM_IDLE;
  SetDirty(true);
}

void GridView::WidenSelection(int lastColumn, int lastRow, int &cursorColumn, int &cursorRow) {
  GridRect selection = GetSelection();
  if (selection.left != 0 || selection.right != lastColumn) {
    bool anchorFirst = anchorColumn_ <= cursorColumn;
    SetAnchor(anchorFirst ? 0 : lastColumn, anchorRow_);
    cursorColumn = anchorFirst ? lastColumn : 0;
  } else {
    bool anchorFirst = anchorRow_ <= cursorRow;
    SetAnchor(anchorColumn_, anchorFirst ? 0 : lastRow);
    cursorRow = anchorFirst ? lastRow : 0;
  }
  SetDirty(true);
}

void GridView::EndCut() {
  if (selecting_)
    LeaveSelection();
  else
    SetDirty(true);
}

bool GridView::IsHighlighted(int column, int row) {
  if (selecting_) return GetSelection().Contains(column, row);
  int cursorColumn, cursorRow;
  GetCursor(cursorColumn, cursorRow);
  return column == cursorColumn && row == cursorRow;
}

void GridView::DrawCell(int column, int row, int x, int y, const char *text) {
  bool highlighted = IsHighlighted(column, row);
  SetColorIndex(highlighted ? CI_HILITE2 : CI_NORMAL);
  DrawString(x, y, text, TextStyle(highlighted));
}

int GridView::PlayingChannel(const RelaxedAtomic<unsigned char> *playing, int current) {
  I_PlayerState &player = I_PlayerState::Current();
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c)
    if (player.IsChannelPlaying(c) && playing[c] == current) return c;
  return -1;
}

int GridView::QueuedChannel(int chain) {
  I_PlayerState &player = I_PlayerState::Current();
  const unsigned char *grid = viewContext_->song->data;
  for (int c = 0; c < SONG_CHANNEL_COUNT; ++c) {
    if (player.GetQueueMode(c) == QM_NONE) continue;
    int songRow = player.GetQueuedRow(c);
    if (songRow >= 0 && songRow < SONG_ROW_COUNT && grid[songRow * SONG_CHANNEL_COUNT + c] == chain) return c;
  }
  return -1;
}

const char *GridView::PlayMarker(int channel) { return I_PlayerState::Current().IsChannelMuted(channel) ? "-" : ">"; }
