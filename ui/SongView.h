#pragma once

#include "model/Song.h"
#include "ui/GridView.h"
#include "ui/StatusColumn.h"

#include <string>

// The song screen: the grid of 256 rows by 8 channels of chain numbers,
// with the row each channel plays, the rows queued in live mode and a
// status column (clip flag, audio load, battery, play time) while the
// player runs. Chains are entered, picked, allocated and cloned here, and
// rectangular blocks cut, copied and pasted.
//
// Threads: buttons under the mixer lock (main thread, or the key-repeat
// timer's); OnPlayerUpdate on the player's thread under the window lock,
// writing only text cells and the marker rows.
class SongView : public GridView {
public:
  SongView(AppWindow &window, ViewContext *viewContext, const char *projectName);
  ~SongView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  void OnFocus() override { CancelSelection(); }
  void DescribeKeys(KeyPage &page) override;
  bool ShowsMutesWhileStopped() override { return true; }

protected:
  void GetCursor(int &column, int &row) override;
  void SaveCursor() override;
  void RestoreCursor() override;
  void AllocateAtCursor() override;
  void CloneAtCursor() override;
  void CutCursorCell() override;
  void EditAtCursor(unsigned short mask) override;
  void PasteAtCursor() override { Paste(); }
  void PickAtCursor() override { PickChain(); }
  void CopySelection() override { Copy(GetSelection()); }
  void CutSelection() override { Cut(GetSelection()); }
  void Widen() override;
  void MoveByArrows(unsigned short mask) override;
  void PerformScreenAction(int action, int argument, unsigned short mask) override;
  void GetMuteRange(int &first, int &last) override;
  void MarkEditUsed(int cell) override;

private:
  // The index of a cell of the grid.
  static int Cell(int channel, int row) { return row * SONG_CHANNEL_COUNT + channel; }
  unsigned char *Grid();
  int CursorCell();

  // The gestures shared by both button tables.
  void BuildKeyTables();

  void EnterChain(int delta);
  void PickChain();
  void JumpToBlock(int direction);
  // Puts song row `row` on the screen the way a jump does, within the rows
  // the view can show.
  void ShowRow(int row);

  void Copy(const GridRect &rect);
  void Cut(const GridRect &rect);
  void Paste();

  void DrawMarker(int channel, int songRow, const char *text);

  std::string projectName_;
  int lastChain_;
  // Song rows of the markers last drawn per channel, -1 when none.
  int playMarkerRow_[SONG_CHANNEL_COUNT];
  int queueMarkerRow_[SONG_CHANNEL_COUNT];
  // The last copy, row by row; width 0 while there is none.
  unsigned char clipboard_[SONG_ROW_COUNT * SONG_CHANNEL_COUNT];
  int clipboardWidth_, clipboardHeight_;
  int savedColumn_, savedRow_, savedTop_;
  StatusColumn status_;
};
