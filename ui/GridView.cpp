/*
 * Turns button masks into the edits, selections and mutes of a grid screen. A press first goes to
 * the table of a waiting two-press gesture, then to the screen's normal or selection table; the
 * row found there is carried out by Perform, which calls the screen's hooks for the work that
 * differs. Two pieces of state steer this: mode_ holds the gesture under way, and selecting_ tells
 * whether a selection is open, which outlasts a mute or solo made inside it. Edited cells are
 * collected separately and marked once a press comes without A.
 */
#include "ui/GridView.h"

#include "session/ViewContext.h"
#include "ui/KeyPage.h"
#include "ui/PlayerState.h"
#include "ui/UIController.h"

GridView::GridView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), selecting_(false), anchorColumn_(0), anchorRow_(0), pendingCount_(0) {
  pickedKeys_.Add(PICKED_KEYS);
  cloneKeys_.Add(CLONE_KEYS);
  releaseKeys_.Add(RELEASE_KEYS);
}

namespace {

// Excluding every other button makes a row match a tap of A by itself, so A + R or A + an arrow is
// not taken for one.
const unsigned short NOT_A = ALL_BUTTONS & ~EPBM_A;
const unsigned short NOT_B = ALL_BUTTONS & ~EPBM_B;

}  // namespace

const KeyRow GridView::NORMAL_B_KEYS[3] = {
    {EPBM_B | EPBM_A, 0, 0, GA_CUT_CELL, 0, "B + A", "cut the cell"},
    {EPBM_B | EPBM_L, 0, 0, GA_CLONE_OR_SELECT, 0, "B + L", "clone or select"},
    {EPBM_B | EPBM_R, 0, 0, GA_MUTE, 0, "B + R", "mute the channel"},
};

const KeyRow GridView::NORMAL_A_KEYS[6] = {
    {EPBM_A, ARROWS, 0, GA_EDIT, 0, "A + arrow", "change the value"},
    {EPBM_A | EPBM_L, 0, 0, GA_PASTE, 0, "A + L", "paste"},
    {EPBM_A, 0, NOT_A, GA_PICK, 0, "A", "put last / take it"},
    {EPBM_A | EPBM_R, 0, 0, GA_SOLO, 0, "A + R", "solo the channel"},
    {EPBM_A, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
};

const KeyRow GridView::SELECTION_B_KEYS[4] = {
    {EPBM_B | EPBM_R, 0, 0, GA_MUTE, 0, "B + R", "mute its channels"},
    {EPBM_B | EPBM_L, 0, 0, GA_WIDEN, 0, "B + L", "widen"},
    {EPBM_B, 0, NOT_B, GA_COPY, 0, "B", "copy, end selecting"},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
};

const KeyRow GridView::SELECTION_A_KEYS[4] = {
    {EPBM_A | EPBM_L, 0, 0, GA_CUT_SELECTION, 0, "A + L", "cut, end selecting"},
    {EPBM_A | EPBM_R, 0, 0, GA_SOLO, 0, "A + R", "solo its channels"},
    {EPBM_A, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
};

const KeyRow GridView::PICKED_KEYS[1] = {
    {EPBM_A, 0, NOT_A, GA_ALLOCATE, 0, "A, then A", "a fresh one"},
};

// The second row asks for no button and so takes whatever the first one leaves; it has to stay
// last, or A + L would select instead of clone.
const KeyRow GridView::CLONE_KEYS[2] = {
    {EPBM_A | EPBM_L, 0, 0, GA_CLONE, 0, "B + L, A + L", "clone it"},
    {0, 0, 0, GA_SELECT, 0, "B + L, then other", "select"},
};

const KeyRow GridView::RELEASE_KEYS[1] = {
    {EPBM_R, 0, 0, GA_UNDO_GESTURE, 0, "let go B/A before R", "mute/solo undone"},
};

void GridView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed) {
    ProcessRelease(mask);
  } else {
    // A mute or solo whose R was let go first stays in force: the next
    // press forgets the gesture, so that a later release cannot undo it.
    // Inside a selection too, where the mode goes back to selecting.
    if (mode_ == GM_MUTED || mode_ == GM_SOLOED) mode_ = selecting_ ? GM_SELECTING : GM_IDLE;

    const KeyRow *row = nullptr;
    // The mode is cleared before the row is performed, because the action may set a new one.
    // Without a matching row the press counts as an ordinary one: A alone followed by A + arrow
    // simply edits.
    if (mode_ == GM_PICKED) {
      mode_ = GM_IDLE;
      row = pickedKeys_.Find(mask);
    } else if (mode_ == GM_CLONE_OR_SELECT) {
      mode_ = GM_IDLE;
      row = cloneKeys_.Find(mask);
    }
    if (row)
      Perform(*row, mask);
    else
      ProcessPress(mask);
    // This runs after the press has been carried out, so an action that moves or clears recorded
    // cells has to resolve them itself beforehand.
    if ((mask & EPBM_A) == 0) ResolvePendingEdits();
  }
}

// Outside a selection each press starts from idle, and the action may then set a mode. Inside one
// the mode is left alone.
void GridView::ProcessPress(unsigned short mask) {
  if (!selecting_) mode_ = GM_IDLE;
  const KeyRow *row = (selecting_ ? selectionKeys_ : normalKeys_).Find(mask);
  if (row) Perform(*row, mask);
}

void GridView::Perform(const KeyRow &row, unsigned short mask) {
  int first, last;
  switch (row.action) {
    case KA_NOTHING:
      break;
    case GA_CUT_CELL:
      CutCursorCell();
      break;
    case GA_CLONE_OR_SELECT:
      mode_ = GM_CLONE_OR_SELECT;
      break;
    case GA_MUTE:
      ToggleMute();
      break;
    case GA_EDIT:
      EditAtCursor(mask);
      break;
    case GA_PASTE:
      PasteAtCursor();
      break;
    case GA_PICK:
      PickAtCursor();
      break;
    case GA_SOLO:
      StartSolo();
      break;
    case GA_ALLOCATE:
      AllocateAtCursor();
      break;
    case GA_CLONE:
      // The rest of the mask is a press of its own.
      CloneAtCursor();
      // A and L are taken out so that the same press cannot paste as well. With A + L + RIGHT
      // held, RIGHT is what remains to be handled.
      ProcessPress(mask & ~(EPBM_A | EPBM_L));
      break;
    case GA_SELECT: {
      mode_ = GM_SELECTING;
      // The flag, the anchor and the saved cursor must be in place before the press is passed on,
      // since that press may already move the cursor. If it goes from column 2 to 3, the selection
      // covers columns 2 to 3 and the cursor later returns to 2.
      selecting_ = true;
      int column, row;
      GetCursor(column, row);
      SetAnchor(column, row);
      SaveCursor();
      SetDirty(true);
      ProcessPress(mask);
      break;
    }
    case GA_COPY:
      // Copying comes first: leaving moves the cursor back, and the selection is worked out from
      // the cursor.
      CopySelection();
      LeaveSelection();
      break;
    case GA_CUT_SELECTION:
      CutSelection();
      break;
    case GA_WIDEN:
      Widen();
      break;
    case GA_EDIT_SELECTION:
      EditSelection(mask);
      break;
    case GA_UNMUTE_ALL:
      UnMuteAll();
      break;
    case GA_MOVE:
      MoveByArrows(mask);
      break;
    case GA_UNDO_GESTURE:
      // The range is asked for again, not remembered. It still fits because any press in between
      // would have dropped the gesture.
      GetMuteRange(first, last);
      if (mode_ == GM_MUTED)
        UIController::GetInstance()->ToggleMute(first, last);
      else
        UIController::GetInstance()->Solo(first, last, false);
      mode_ = GM_IDLE;
      SetDirty(true);
      break;
    default:
      PerformScreenAction(row.action, row.argument, mask);
      break;
  }
}

// Only a mute or a solo reacts to a release: with R still held, the
// gesture was a tap of B or A over R, and letting go undoes it.
void GridView::ProcessRelease(unsigned short mask) {
  if (mode_ != GM_MUTED && mode_ != GM_SOLOED) return;
  // Letting go of B after B + R leaves R in the mask and matches; letting go of R first leaves B,
  // which matches nothing, so the mute stays.
  const KeyRow *row = releaseKeys_.Find(mask);
  if (row) Perform(*row, mask);
}

void GridView::DescribeKeys(KeyPage &page) {
  page.Add(normalKeys_);
  page.Add(pickedKeys_);
  page.Add(cloneKeys_);
  page.Add(releaseKeys_);
  page.Heading("In a selection:");
  page.Add(selectionKeys_);
}

const char *GridView::PendingWord() {
  switch (mode_) {
    case GM_PICKED:
      return "NEW?";
    case GM_CLONE_OR_SELECT:
      return "CLONE?";
    case GM_SELECTING:
      return "SELECT";
    case GM_MUTED:
      return "MUTE";
    case GM_SOLOED:
      return "SOLO";
    default:
      // After a mute or solo is undone inside a selection the mode is idle, yet the selection is
      // still open.
      return selecting_ ? "SELECT" : nullptr;
  }
}

void GridView::GetMuteRange(int &first, int &last) { first = last = viewContext_ ? viewContext_->songColumn : 0; }

// Needs a view context. A number outside the bank reads as chain 0; the stored number is not
// changed.
int GridView::Chain() {
  int chain = viewContext_->currentChain;
  return chain < 0 || chain >= CHAIN_COUNT ? 0 : chain;
}

void GridView::ToggleMute() {
  int first, last;
  GetMuteRange(first, last);
  UIController::GetInstance()->ToggleMute(first, last);
  // Inside a selection this replaces GM_SELECTING; selecting_ keeps the selection open meanwhile.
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

// A cell already recorded is not added again, so stepping one cell many times takes a single slot.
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

// The cursor may lie on either side of the anchor. Anchor (5, 2) and cursor (3, 7), as column and
// row, give columns 3 to 5 and rows 2 to 7. The result means something only while selecting, as
// the anchor is not cleared afterwards.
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

// The references must hold the screen's current cursor, because GetSelection reads it through
// GetCursor. With lastColumn 7, anchor column 5 and cursor column 3, the anchor goes to 7 and the
// cursor to 0. The next call does the same for the rows, and one more changes nothing.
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

// `playing` needs an entry for each song channel. An entry counts only while its channel is
// playing, and the lowest channel wins.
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
    // The row is checked before it is used as an index. The grid is stored row by row: row 2,
    // channel 3 is at 2 * SONG_CHANNEL_COUNT + 3.
    if (songRow >= 0 && songRow < SONG_ROW_COUNT && grid[songRow * SONG_CHANNEL_COUNT + c] == chain) return c;
  }
  return -1;
}

const char *GridView::PlayMarker(int channel) { return I_PlayerState::Current().IsChannelMuted(channel) ? "-" : ">"; }
