#pragma once

#include "foundation/RelaxedAtomic.h"
#include "ui/KeyTable.h"
#include "ui/View.h"

// A rectangle of grid cells, both ends included: columns left..right, rows
// top..bottom.
struct GridRect {
  int left, top, right, bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Contains(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
};

// The button grammar the arrangement screens share: A edits, B moves, cuts
// and copies, L starts the clone/paste/selection gestures, R switches
// screens, mutes and solos. This class owns what the screens have in
// common — the modes, the selection, the release rules of mute and solo,
// the pending mode after A alone and after B + L, and the edits whose
// "used" marking waits until A is let go — and asks the screen for the
// rest through the hooks below.
//
// Threads: buttons run inside the window's event handling with the mixer
// lock held.
class GridView : public View {
public:
  GridView(AppWindow &window, ViewContext *viewContext);

  // What the shared rows of the key tables do; a screen numbers its own
  // actions from GA_SCREEN up and performs them in PerformScreenAction.
  enum GridAction {
    GA_CUT_CELL = 1,
    GA_CLONE_OR_SELECT,
    GA_MUTE,
    GA_EDIT,
    GA_PASTE,
    GA_PICK,
    GA_SOLO,
    GA_ALLOCATE,
    GA_CLONE,
    GA_SELECT,
    GA_COPY,
    GA_CUT_SELECTION,
    GA_WIDEN,
    GA_EDIT_SELECTION,
    GA_UNMUTE_ALL,
    GA_MOVE,
    GA_UNDO_GESTURE,
    GA_SCREEN = 100
  };

  // The grammar; screens implement the hooks instead.
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  // The screen's tables, the gestures of two presses and the release rule.
  void DescribeKeys(KeyPage &page) override;
  // The gesture waiting for its second half, or null.
  const char *PendingWord() override;

protected:
  // The values of the view's mode.
  enum GridMode {
    GM_IDLE = 0,
    GM_PICKED = 1,           // after A alone: A alone again allocates
    GM_CLONE_OR_SELECT = 2,  // after B + L: A + L clones, anything else selects
    GM_SELECTING = 3,
    GM_MUTED = 4,  // after B + R: a release with R held unmutes again
    GM_SOLOED = 5  // after A + R: a release with R held ends the solo
  };

  // The shared rows, in the order a screen's table takes them: the B rows
  // after the screen's own B + arrow rows, the A rows after the screen's
  // B rows (they end the search for any mask with A or B), the selection's
  // A rows after a screen's own A + arrow row.
  static const KeyRow NORMAL_B_KEYS[3];
  static const KeyRow NORMAL_A_KEYS[6];
  static const KeyRow SELECTION_B_KEYS[4];
  static const KeyRow SELECTION_A_KEYS[4];

  // The screen's tables outside and inside a selection, filled by its
  // constructor.
  KeyTable normalKeys_;
  KeyTable selectionKeys_;

  // The cursor cell in the grid's own coordinates (the song: channel and
  // song row; a chain: column and step).
  virtual void GetCursor(int &column, int &row) = 0;
  // The cursor a selection returns to when it ends, taken when it starts.
  virtual void SaveCursor() = 0;
  virtual void RestoreCursor() = 0;
  // A alone a second time: a fresh chain or phrase under the cursor.
  virtual void AllocateAtCursor() = 0;
  // A + L after B + L: the cursor's chain or phrase replaced by a copy.
  virtual void CloneAtCursor() = 0;
  // The shared rows' work that differs from screen to screen. B + A: the
  // cursor cell (with its partner, where cells go in pairs) is cut.
  virtual void CutCursorCell() = 0;
  // A + arrow on the cursor cell, and on every cell of a selection.
  virtual void EditAtCursor(unsigned short mask) = 0;
  virtual void EditSelection(unsigned short mask) { (void)mask; }
  // A + L: the clipboard at the cursor. A alone: insert or pick.
  virtual void PasteAtCursor() = 0;
  virtual void PickAtCursor() = 0;
  // The selection to the clipboard; cut (which leaves the selection).
  virtual void CopySelection() = 0;
  virtual void CutSelection() = 0;
  // B + L in a selection.
  virtual void Widen() = 0;
  // The arrows alone, in and out of a selection.
  virtual void MoveByArrows(unsigned short mask) = 0;
  // A row of the screen's own.
  virtual void PerformScreenAction(int action, int argument, unsigned short mask) = 0;
  // The channels mute and solo act on: the current channel by default.
  virtual void GetMuteRange(int &first, int &last);
  // A recorded edit is over: mark what the cell holds now as used.
  virtual void MarkEditUsed(int cell) { (void)cell; }

  // The view context's current chain, kept within the bank.
  int Chain();

  // B + R: flips the mute of the range; mode 4.
  void ToggleMute();
  // A + R: solos the range, remembering the mute states; mode 5.
  void StartSolo();

  // R + L: every channel sounds again.
  void UnMuteAll();

  // An A + direction edit wrote `cell` (an index the screen chooses). The
  // marking waits for the next press without A, so that stepping through
  // numbers with A held marks only the number the musician stops on.
  void RecordEdit(int cell);
  // Marks the recorded edits now: before a paste or a cut moves or clears
  // the cells they name.
  void ResolvePendingEdits();

  bool IsSelecting() const { return selecting_; }
  // The selection from its anchor to the cursor.
  GridRect GetSelection();
  void SetAnchor(int column, int row) {
    anchorColumn_ = column;
    anchorRow_ = row;
  }
  int AnchorColumn() const { return anchorColumn_; }
  int AnchorRow() const { return anchorRow_; }
  // Forgets the selection; the cursor and the mode stay (a screen regaining
  // focus).
  void CancelSelection() { selecting_ = false; }
  // Copy and cut end here: the cursor goes back to where the selection
  // started, mode 0.
  void LeaveSelection();
  // B + L in a selection of a grid whose columns and rows start at 0: it
  // takes in every column first, then every row; the anchor goes to the
  // end on its side and the cursor to the other.
  void WidenSelection(int lastColumn, int lastRow, int &cursorColumn, int &cursorRow);
  // A cut is over: a cut selection ends as a copy does, a cut cell only
  // needs drawing again.
  void EndCut();
  // Whether the cursor cell is drawn highlighted: it is the cursor, or it
  // lies in the selection.
  bool IsHighlighted(int column, int row);

  // One cell's text at screen cell (x, y), inverted while IsHighlighted.
  void DrawCell(int column, int row, int x, int y, const char *text);

  // The first channel that plays `current`, by the view context's record
  // `playing` of what each channel plays; -1 when none does.
  int PlayingChannel(const RelaxedAtomic<unsigned char> *playing, int current);
  // The first channel queued in live mode on a song row that holds `chain`;
  // -1 when none is.
  int QueuedChannel(int chain);
  // A channel's play marker: "-" while it is muted.
  static const char *PlayMarker(int channel);

  // The masks of the grammar's buttons.
  static bool Held(unsigned short mask, unsigned short buttons) { return (mask & buttons) == buttons; }

private:
  void ProcessRelease(unsigned short mask);
  void ProcessPress(unsigned short mask);
  void Perform(const KeyRow &row, unsigned short mask);

  // After A alone; after B + L; a release during a mute or a solo.
  static const KeyRow PICKED_KEYS[1];
  static const KeyRow CLONE_KEYS[2];
  static const KeyRow RELEASE_KEYS[1];
  KeyTable pickedKeys_, cloneKeys_, releaseKeys_;

  // Enough for one edit over a whole chain column; the song edits one cell.
  static const int MAX_PENDING_EDITS = 16;

  bool selecting_;
  int anchorColumn_, anchorRow_;
  int pendingEdits_[MAX_PENDING_EDITS];
  int pendingCount_;
};
