#pragma once

#include "foundation/Variable.h"
#include "model/TableHolder.h"
#include "ui/GridView.h"
#include "ui/KeyTable.h"
#include "ui/UIBigHexVarField.h"
#include "ui/View.h"

#include <cstdint>

// The table screen: the 16 rows of three command and parameter pairs of
// the current table, edited in place, with the rows the current channel's
// table runner plays. One object serves both ways in: from the phrase
// screen (type VT_TABLE) and from the instrument screen (VT_TABLE2); the
// type says where R + UP returns and where the map marks the screen.
//
// Threads: buttons under the mixer lock; OnPlayerUpdate on the player's
// thread under the window lock.
class TableView : public View {
public:
  TableView(AppWindow &window, ViewContext *viewContext);
  ~TableView() override {}

  void DrawView() override;
  void OnPlayerUpdate(PlayerEventKind kind, unsigned int tickCount) override;
  // Markers and selection forgotten, mode 0, the cursor's parameter read
  // again.
  void OnFocus() override;
  void ProcessButtonMask(unsigned short mask, bool pressed) override;
  void DescribeKeys(KeyPage &page) override;
  const char *PendingWord() override;

  void GetEditCursor(int &first, int &second) override {
    first = column_;
    second = row_;
  }
  void SetEditCursor(int first, int second) override {
    column_ = first;
    row_ = second;
    MoveCursor(0, 0);
  }
  int GetCursorRow() const { return row_; }
  int GetCursorColumn() const { return column_; }

  // The cursor's columns: a command and its parameter, three times.
  static const int COLUMNS = 6;

private:
  // The mode after B + L: the next press starts a selection.
  static const int SELECTION_MODE = 3;

  int CurrentTable();
  Table &Current();
  uint32_t &Command(int column, int row);
  unsigned short &Parameter(int column, int row);
  static bool IsCommandColumn(int column) { return column % 2 == 0; }

  // Clamped to the table; on a parameter the field follows the cursor and
  // the edit variable takes the parameter.
  void MoveCursor(int dcol, int drow);
  void ProcessNormalPress(unsigned short mask);
  void ProcessSelectionPress(unsigned short mask);
  void Perform(const KeyRow *row, unsigned short mask);
  void BuildKeyTables();
  void EditCell(unsigned short mask);
  void PickCommand();
  void SwitchTable(int delta);

  GridRect Selection();
  void Widen();
  void Copy(const GridRect &rect);
  // Copies, clears, puts the cursor back to where it was saved, mode 0.
  void Cut(const GridRect &rect);
  void Paste();
  void LeaveSelection();

  int row_, column_;
  uint32_t lastCommand_;
  unsigned short lastParameter_;
  Variable edit_;
  UIBigHexVarField field_;
  bool selecting_;
  int anchorColumn_, anchorRow_;
  int savedRow_, savedColumn_;
  int clipboardLeft_, clipboardTop_, clipboardWidth_, clipboardHeight_;
  uint32_t clipboardCommands_[COLUMNS / 2][TABLE_STEPS];
  unsigned short clipboardParameters_[COLUMNS / 2][TABLE_STEPS];
  KeyTable normalKeys_, selectionKeys_;
  // The row of each command column's marker last drawn, -1 when none.
  int markerRows_[COLUMNS / 2];
};
