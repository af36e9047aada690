#pragma once

#include "model/ChainBank.h"
#include "ui/GridView.h"

// The chain screen: the 16 steps of the current chain, a phrase number and
// a transpose each, with the step the player plays. Phrases are entered,
// picked, allocated and cloned here; B and a direction move to the chain
// of the neighbouring song cell.
//
// Threads: buttons under the mixer lock; OnPlayerUpdate on the player's
// thread under the window lock.
class ChainView : public GridView {
public:
  ChainView(AppWindow &window, ViewContext *viewContext);
  ~ChainView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override { CancelSelection(); }
  void DescribeKeys(KeyPage &page) override;

protected:
  void GetCursor(int &column, int &row) override;
  void SaveCursor() override;
  void RestoreCursor() override;
  void AllocateAtCursor() override;
  void CloneAtCursor() override;
  void CutCursorCell() override;
  void EditAtCursor(unsigned short mask) override;
  void EditSelection(unsigned short mask) override;
  void PasteAtCursor() override { Paste(); }
  void PickAtCursor() override { PickPhrase(); }
  void CopySelection() override { Copy(GetSelection()); }
  void CutSelection() override { Cut(GetSelection()); }
  void Widen() override;
  void MoveByArrows(unsigned short mask) override;
  void PerformScreenAction(int action, int argument, unsigned short mask) override;
  void MarkEditUsed(int cell) override;

private:
  // Index of a step of the current chain in the bank's arrays.
  int Step(int row) { return Chain() * STEPS_PER_CHAIN + row; }
  ChainBank &Chains();

  void BuildKeyTables();
  // B and a direction: the song cursor to the neighbouring cell, whose
  // chain becomes current; an empty cell puts the cursor back.
  void MoveToNeighbour(int dx, int dy);

  // The A + direction step of a column for the direction held, 0 when
  // none is.
  static int Delta(int column, unsigned short mask);
  // The entry rules: a phrase number within 0..FE (an empty step takes
  // the step itself), a transpose modulo 256.
  void Change(int column, int row, int delta);
  void PickPhrase();

  void Copy(const GridRect &rect);
  void Cut(const GridRect &rect);
  void Paste();

  int lastPhrase_;
  // Screen rows of the markers last drawn, -1 when none.
  int playMarkerRow_, queueMarkerRow_;
  // The last copy: the steps it took from each column, from its top row.
  unsigned char clipboardPhrases_[STEPS_PER_CHAIN];
  unsigned char clipboardTransposes_[STEPS_PER_CHAIN];
  int clipboardLeft_, clipboardTop_, clipboardWidth_, clipboardHeight_;
  int savedRow_, savedColumn_;
};
