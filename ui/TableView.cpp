/*
 * Shows the current table as a grid of command and parameter cells and edits it in place through
 * references into the table itself. A button press is looked up in one of two key tables, chosen
 * by the mode, and Perform runs the action found. Parameters are edited through one shared field
 * bound to a scratch variable, which MoveCursor loads and EditCell writes back. For that reason
 * code that changes the cursor, the table or the cell under the cursor ends with a zero move. The
 * player's updates touch just the marker cells and the player info.
 */
#include "ui/TableView.h"

#include "session/ViewContext.h"
#include "ui/CommandCell.h"
#include "ui/KeyPage.h"
#include "ui/PlayerState.h"

#include <cstdio>

namespace {

const int ROW_NUMBER_COLUMN = 7;
// Columns of the first command, its parameter and its play marker; the
// second and third pairs follow 10 and 20 columns to the right.
const int COMMAND_COLUMN = 10;
const int PARAMETER_COLUMN = 15;
const int MARKER_COLUMN = 9;
// A parameter fills columns 15 to 18, so the next pair's marker, at 9 + 10 = 19, follows it
// directly.
const int PAIR_SPACING = 10;
const int PAIRS = TableView::COLUMNS / 2;
const int LAST_ROW = TABLE_STEPS - 1;
const int LAST_COLUMN = TableView::COLUMNS - 1;

// The order the directions of one mask are applied in, as in the forms.
const unsigned short EDIT_ORDER[] = {EPBM_DOWN, EPBM_UP, EPBM_LEFT, EPBM_RIGHT};

}  // namespace

// The field keeps a reference to edit_, so edit_ has to stay declared before field_ in the class:
// members are built in declaration order.
TableView::TableView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), row_(0), column_(0), lastCommand_(CMD_NONE), lastParameter_(0),
      edit_("edit", FourCC("TBED"), 0),
      field_(CellPoint(PARAMETER_COLUMN, GetAnchor().y), edit_, 4, "%4.4X", 0, 0xFFFF, 16, true), selecting_(false),
      anchorColumn_(0), anchorRow_(0), savedRow_(0), savedColumn_(0), clipboardLeft_(0), clipboardTop_(0),
      clipboardWidth_(0), clipboardHeight_(0) {
  BuildKeyTables();
  for (int pair = 0; pair < PAIRS; ++pair) {
    markerRows_[pair] = -1;
    for (int row = 0; row < TABLE_STEPS; ++row) {
      clipboardCommands_[pair][row] = CMD_NONE;
      clipboardParameters_[pair][row] = 0;
    }
  }
  // The field keeps the focus for good; whether it appears is decided in DrawView, which draws it
  // when the cursor is on a parameter.
  field_.SetFocus();
}

// A missing context or a number out of range counts as table 0, so the result can index the holder
// directly.
int TableView::CurrentTable() {
  int table = viewContext_ ? viewContext_->currentTable : 0;
  return table < 0 || table >= TABLE_COUNT ? 0 : table;
}

Table &TableView::Current() { return TableHolder::GetInstance()->GetTable(CurrentTable()); }

// Either column of a pair gives the same command: columns 4 and 5 both lead to cmd3. The result
// refers into the table, so assigning to it edits the song data at once. Nothing is checked here;
// callers must pass a clamped column and row.
uint32_t &TableView::Command(int column, int row) {
  Table &table = Current();
  uint32_t *commands[PAIRS] = {table.cmd1, table.cmd2, table.cmd3};
  return commands[column / 2][row];
}

unsigned short &TableView::Parameter(int column, int row) {
  Table &table = Current();
  unsigned short *parameters[PAIRS] = {table.param1, table.param2, table.param3};
  return parameters[column / 2][row];
}

// ---- Drawing

void TableView::DrawView() {
  ClearTextBuffer();
  CellPoint anchor = GetAnchor();
  CellPoint title = GetTitlePosition();
  char text[16];

  SetColorIndex(CI_NORMAL);
  snprintf(text, sizeof(text), "Table %2.2x", CurrentTable());
  DrawString(title.x, title.y, text);

  DrawRowNumbers(ROW_NUMBER_COLUMN, 0, TABLE_STEPS);

  // While nothing is being selected this is the cursor's own cell, so the cursor and a block are
  // highlighted by the same test.
  GridRect selection = Selection();
  for (int row = 0; row < TABLE_STEPS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) {
      int x = (IsCommandColumn(column) ? COMMAND_COLUMN : PARAMETER_COLUMN) + PAIR_SPACING * (column / 2);
      char cell[5];
      if (IsCommandColumn(column))
        CommandCell::Format(Command(column, row), cell);
      else
        snprintf(cell, sizeof(cell), "%4.4X", Parameter(column, row));
      TextStyle style;
      if (selection.Contains(column, row)) {
        SetColorIndex(CI_HILITE2);
        style.invert = true;
      } else {
        SetColorIndex(CI_NORMAL);
      }
      DrawString(x, anchor.y + row, cell, style);
    }
  }

  // Drawn over the cell already written, to show which digit is being edited. It prints edit_, not
  // the table, so the two must agree by now.
  if (!selecting_ && !IsCommandColumn(column_)) field_.Draw(w_);

  FinishDrawView();
}

// The markers take whatever colour the drawing before them left set.
void TableView::OnPlayerUpdate(PlayerEventKind kind, unsigned int) {
  CellPoint anchor = GetAnchor();
  for (int pair = 0; pair < PAIRS; ++pair) {
    // The old markers are blanked at their remembered rows before new ones are drawn, since an
    // update does not redraw the grid. On a stop this is all that happens to them.
    if (markerRows_[pair] >= 0) DrawString(MARKER_COLUMN + PAIR_SPACING * pair, anchor.y + markerRows_[pair], " ");
    markerRows_[pair] = -1;
  }
  I_PlayerState &player = I_PlayerState::Current();
  int channel = viewContext_ ? viewContext_->songColumn : 0;
  // Markers appear only if the song cursor's channel is playing the very table on the screen. The
  // three pairs are asked for separately because each may be on a different row.
  if (kind != PET_STOP && player.GetPlayedTable(channel) == CurrentTable()) {
    for (int pair = 0; pair < PAIRS; ++pair) {
      int row = player.GetPlayedTableRow(channel, pair);
      if (row < 0 || row > LAST_ROW) continue;
      DrawString(MARKER_COLUMN + PAIR_SPACING * pair, anchor.y + row, ">");
      markerRows_[pair] = row;
    }
  }
  DrawPlayerInfo();
}

// ---- Cursor

void TableView::OnFocus() {
  for (int pair = 0; pair < PAIRS; ++pair) markerRows_[pair] = -1;
  selecting_ = false;
  mode_ = 0;
  MoveCursor(0, 0);
}

// Moves, clamps, then reloads the edit field from the cell reached. A move by (0, 0) is useful in
// itself: it brings the field up to date after the table, the cursor or the data under it has
// changed. Without it the next edit would start from the old value and write that into the new
// cell.
void TableView::MoveCursor(int dcol, int drow) {
  column_ += dcol;
  row_ += drow;
  if (column_ < 0) column_ = 0;
  if (column_ > LAST_COLUMN) column_ = LAST_COLUMN;
  if (row_ < 0) row_ = 0;
  if (row_ > LAST_ROW) row_ = LAST_ROW;
  if (!IsCommandColumn(column_)) {
    field_.SetPosition(CellPoint(PARAMETER_COLUMN + PAIR_SPACING * (column_ / 2), GetAnchor().y + row_));
    edit_.SetInt(Parameter(column_, row_));
  }
  SetDirty(true);
}

// Puts the corners in order, whichever way the selection was dragged; all four edges are
// inclusive. Anchor at column 4, row 10 and cursor at column 1, row 3 give left 1, right 4, top 3,
// bottom 10.
GridRect TableView::Selection() {
  GridRect rect = {column_, row_, column_, row_};
  if (!selecting_) return rect;
  rect.left = column_ < anchorColumn_ ? column_ : anchorColumn_;
  rect.right = column_ < anchorColumn_ ? anchorColumn_ : column_;
  rect.top = row_ < anchorRow_ ? row_ : anchorRow_;
  rect.bottom = row_ < anchorRow_ ? anchorRow_ : row_;
  return rect;
}

// ---- Buttons

void TableView::ProcessButtonMask(unsigned short mask, bool pressed) {
  // Releases are ignored. The context test also covers SwitchTable, which uses the pointer
  // unchecked.
  if (!pressed || !viewContext_) return;
  if (mode_ == SELECTION_MODE) {
    // The anchor is set on the first press after the mode was entered, and the same press is then
    // carried out, so an arrow already stretches the block. The saved position is where
    // LeaveSelection returns the cursor.
    if (!selecting_) {
      selecting_ = true;
      anchorColumn_ = savedColumn_ = column_;
      anchorRow_ = savedRow_ = row_;
      SetDirty(true);
    }
    ProcessSelectionPress(mask);
  } else {
    ProcessNormalPress(mask);
  }
}

namespace {

enum TableAction {
  TA_OTHER_TABLE = 1,
  TA_CUT_CELL,
  TA_SELECT,
  TA_EDIT,
  TA_PASTE,
  TA_PICK,
  TA_BACK,
  TA_FIRST_TABLE_VIEW,
  TA_SECOND_TABLE_VIEW,
  TA_START,
  TA_MOVE,
  TA_WIDEN,
  TA_COPY,
  TA_CUT_SELECTION,
  TA_PHRASE_VIEW
};

// The argument of TA_OTHER_TABLE is the step in table numbers: 16 changes the upper hex digit of
// the number in the title. For TA_START a nonzero argument is passed on to PressStart as true.
const KeyRow TABLE_KEYS[] = {
    {EPBM_B | EPBM_LEFT, 0, 0, TA_OTHER_TABLE, -1, "B + arrow", "another table"},
    {EPBM_B | EPBM_RIGHT, 0, 0, TA_OTHER_TABLE, 1, nullptr, nullptr},
    {EPBM_B | EPBM_DOWN, 0, 0, TA_OTHER_TABLE, -16, nullptr, nullptr},
    {EPBM_B | EPBM_UP, 0, 0, TA_OTHER_TABLE, 16, nullptr, nullptr},
    {EPBM_B | EPBM_A, 0, 0, TA_CUT_CELL, 0, "B + A", "cut the cell"},
    {EPBM_B | EPBM_L, 0, 0, TA_SELECT, 0, "B + L, then arrows", "select"},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_A, ARROWS, 0, TA_EDIT, 0, "A + arrow", "change the value"},
    {EPBM_A | EPBM_L, 0, 0, TA_PASTE, 0, "A + L", "paste"},
    {EPBM_A, 0, ALL_BUTTONS & ~EPBM_A, TA_PICK, 0, "A", "put last / take it"},
    {EPBM_A, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_R | EPBM_UP, 0, 0, TA_BACK, 0, "R + UP", "back: phrase/instr."},
    {EPBM_R | EPBM_LEFT, 0, 0, TA_FIRST_TABLE_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_RIGHT, 0, 0, TA_SECOND_TABLE_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_START, 0, 0, TA_START, 1, "R + START", "play the song"},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, TA_MOVE, 0, "arrows", "move"},
    {EPBM_START, 0, 0, TA_START, 0, "START", "play the phrase"},
};

const KeyRow TABLE_SELECTION_KEYS[] = {
    {EPBM_B | EPBM_L, 0, 0, TA_WIDEN, 0, "B + L", "widen"},
    {EPBM_B, 0, 0, TA_COPY, 0, "B", "copy, end selecting"},
    {EPBM_A | EPBM_L, 0, 0, TA_CUT_SELECTION, 0, "A + L", "cut, end selecting"},
    {EPBM_A, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_R | EPBM_UP, 0, 0, TA_PHRASE_VIEW, 0, nullptr, nullptr},
    {EPBM_R | EPBM_START, 0, 0, TA_START, 1, nullptr, nullptr},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, 0, TA_MOVE, 0, nullptr, nullptr},
    {EPBM_START, 0, 0, TA_START, 0, nullptr, nullptr},
};

}  // namespace

// The same rows drive both the buttons and the help page, so a gesture changed in the tables
// changes in both.
void TableView::BuildKeyTables() {
  normalKeys_.Add(TABLE_KEYS);
  selectionKeys_.Add(TABLE_SELECTION_KEYS);
}

void TableView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Table");
  page.Add(normalKeys_);
  page.Heading("In a selection:");
  page.Add(selectionKeys_);
}

const char *TableView::PendingWord() { return mode_ == SELECTION_MODE ? "SELECT" : nullptr; }

void TableView::ProcessNormalPress(unsigned short mask) { Perform(normalKeys_.Find(mask), mask); }

void TableView::ProcessSelectionPress(unsigned short mask) { Perform(selectionKeys_.Find(mask), mask); }

void TableView::Perform(const KeyRow *row, unsigned short mask) {
  // A press with no matching row arrives as null and is treated as KA_NOTHING, so the cases below
  // may use row freely.
  switch (row ? row->action : KA_NOTHING) {
    case TA_OTHER_TABLE:
      SwitchTable(row->argument);
      break;
    case TA_CUT_CELL: {
      // The cell goes with its partner: a command with its parameter.
      int left = IsCommandColumn(column_) ? column_ : column_ - 1;
      GridRect cell = {left, row_, left + 1, row_};
      // Cut ends in LeaveSelection, which restores the saved cursor. Without these two lines the
      // cursor would jump to where the last selection began.
      savedColumn_ = column_;
      savedRow_ = row_;
      Cut(cell);
      break;
    }
    case TA_SELECT:
      // Only the mode changes here; the selection itself starts with the next press.
      mode_ = SELECTION_MODE;
      SetDirty(true);  // the word of the gesture shows
      break;
    case TA_EDIT:
      EditCell(mask);
      break;
    case TA_PASTE:
      Paste();
      break;
    case TA_PICK:
      if (IsCommandColumn(column_)) PickCommand();
      break;
    case TA_BACK:
      SwitchView(viewType_ == VT_TABLE2 ? VT_INSTRUMENT : VT_PHRASE);
      break;
    case TA_FIRST_TABLE_VIEW:
      if (viewType_ == VT_TABLE2) SwitchView(VT_TABLE);
      break;
    case TA_SECOND_TABLE_VIEW:
      if (viewType_ == VT_TABLE) SwitchView(VT_TABLE2);
      break;
    case TA_START:
      PressStart(PM_PHRASE, row->argument != 0);
      break;
    case TA_MOVE:
      // Opposite arrows held together cancel out, and two neighbouring ones move diagonally.
      MoveCursor(((mask & EPBM_RIGHT) ? 1 : 0) - ((mask & EPBM_LEFT) ? 1 : 0),
                 ((mask & EPBM_DOWN) ? 1 : 0) - ((mask & EPBM_UP) ? 1 : 0));
      break;
    case TA_WIDEN:
      Widen();
      break;
    case TA_COPY:
      Copy(Selection());
      // Copy leaves the selection standing, so it is ended here; Cut ends it by itself.
      LeaveSelection();
      break;
    case TA_CUT_SELECTION:
      Cut(Selection());
      break;
    case TA_PHRASE_VIEW:
      SwitchView(VT_PHRASE);
      break;
    default:
      break;
  }
}

void TableView::SwitchTable(int delta) {
  // Adding TABLE_COUNT before the remainder keeps the sum from going negative, so one step down
  // from table 0 reaches the last table.
  viewContext_->currentTable = (CurrentTable() + delta + TABLE_COUNT) % TABLE_COUNT;
  MoveCursor(0, 0);
}

// ---- Editing

void TableView::EditCell(unsigned short mask) {
  for (unsigned short direction : EDIT_ORDER) {
    if (!(mask & direction)) continue;
    if (IsCommandColumn(column_)) {
      uint32_t &command = Command(column_, row_);
      command = CommandCell::Step(command, direction);
      lastCommand_ = command;
    } else {
      // The field changes edit_ alone, so the result is copied into the table after each
      // direction. With the digit cursor on the second digit from the right, UP turns 00F0 into
      // 0100. LEFT and RIGHT move the digit cursor and leave the value as it was.
      field_.ProcessArrow(direction);
      unsigned short value = static_cast<unsigned short>(edit_.GetInt() & 0xFFFF);
      Parameter(column_, row_) = value;
      lastParameter_ = value;
    }
  }
  SetDirty(true);
}

void TableView::PickCommand() {
  uint32_t &command = Command(column_, row_);
  // An empty cell receives the last command; a filled one becomes the last command. Until a
  // command has been edited or taken, lastCommand_ is CMD_NONE and an empty cell stays empty.
  if (command == CMD_NONE)
    command = lastCommand_;
  else
    lastCommand_ = command;
  SetDirty(true);
}

// The first call stretches the block to all columns, the next to all rows. Anchor and cursor keep
// their sides: anchor column 3 with cursor column 1 become 5 and 0.
void TableView::Widen() {
  GridRect selection = Selection();
  if (selection.left != 0 || selection.right != LAST_COLUMN) {
    bool anchorFirst = anchorColumn_ <= column_;
    anchorColumn_ = anchorFirst ? 0 : LAST_COLUMN;
    column_ = anchorFirst ? LAST_COLUMN : 0;
  } else {
    bool anchorFirst = anchorRow_ <= row_;
    anchorRow_ = anchorFirst ? 0 : LAST_ROW;
    row_ = anchorFirst ? LAST_ROW : 0;
  }
  SetDirty(true);
}

void TableView::LeaveSelection() {
  selecting_ = false;
  mode_ = 0;
  column_ = savedColumn_;
  row_ = savedRow_;
  MoveCursor(0, 0);
}

// ---- Clipboard

void TableView::Copy(const GridRect &rect) {
  // Whole rows of all three pairs are stored, counted from 0, while the left edge and width record
  // which columns were really selected. Paste goes by those and ignores the rest.
  clipboardLeft_ = rect.left;
  clipboardTop_ = rect.top;
  clipboardWidth_ = rect.Width();
  clipboardHeight_ = rect.Height();
  for (int j = 0; j < clipboardHeight_; ++j) {
    for (int pair = 0; pair < PAIRS; ++pair) {
      clipboardCommands_[pair][j] = Command(2 * pair, rect.top + j);
      clipboardParameters_[pair][j] = Parameter(2 * pair, rect.top + j);
    }
  }
}

void TableView::Cut(const GridRect &rect) {
  // The copy has to come first, as the loop below clears the cells it reads.
  Copy(rect);
  for (int row = rect.top; row <= rect.bottom; ++row) {
    for (int column = rect.left; column <= rect.right; ++column) {
      if (IsCommandColumn(column))
        Command(column, row) = CMD_NONE;
      else
        Parameter(column, row) = 0;
    }
  }
  LeaveSelection();
}

// The columns pasted are the columns copied, whatever the cursor's; the
// rows wrap round within the table.
void TableView::Paste() {
  // A height of 0 means nothing has been copied yet.
  if (clipboardHeight_ == 0) return;
  for (int column = clipboardLeft_; column < clipboardLeft_ + clipboardWidth_; ++column) {
    for (int j = 0; j < clipboardHeight_; ++j) {
      // Four rows pasted at row 14 land on 14, 15, 0 and 1; the cursor then goes to row 2, ready
      // for another paste straight after.
      int row = (row_ + j) % TABLE_STEPS;
      if (IsCommandColumn(column))
        Command(column, row) = clipboardCommands_[column / 2][j];
      else
        Parameter(column, row) = clipboardParameters_[column / 2][j];
    }
  }
  row_ = (row_ + clipboardHeight_) % TABLE_STEPS;
  MoveCursor(0, 0);
}
