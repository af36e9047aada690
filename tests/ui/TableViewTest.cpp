#include "engine/CommandList.h"
#include "model/Groove.h"
#include "model/TableHolder.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/ui/WindowHarness.h"
#include "ui/GrooveView.h"
#include "ui/TableView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int TOP = 4;  // screen row of table row 0
const int COMMAND_X[] = {10, 20, 30};
const int PARAMETER_X[] = {15, 25, 35};

// Records the screens a view asks for.
struct SwitchRecorder : I_Observer {
  void Update(Observable &, void *data) override {
    ViewEvent *event = static_cast<ViewEvent *>(data);
    if (event->type == VET_SWITCH_VIEW) requests.push_back(*static_cast<ViewType *>(event->data));
  }
  std::vector<int> requests;
};

class TableViewTest : public ::testing::Test {
protected:
  TableViewTest() : context(nullptr) {
    ProjectSession::ResetProcessState();
    context.currentTable = 0x07;
    view = new TableView(h.Window(), &context);
    h.Show(*view, VT_TABLE);
  }
  ~TableViewTest() override {
    delete view;
    ProjectSession::ResetProcessState();
  }

  Table &T(int index = 0x07) { return TableHolder::GetInstance()->GetTable(index); }
  std::string Command(int pair, int row) { return h.Cells(COMMAND_X[pair], TOP + row, 4); }
  std::string Parameter(int pair, int row) { return h.Cells(PARAMETER_X[pair], TOP + row, 4); }
  void Redraw() { h.Show(*view, view->GetViewType()); }
  void GoTo(int column, int row) {
    while (view->GetCursorColumn() < column) h.Tap(BUTTON_RIGHT);
    while (view->GetCursorColumn() > column) h.Tap(BUTTON_LEFT);
    while (view->GetCursorRow() < row) h.Tap(BUTTON_DOWN);
    while (view->GetCursorRow() > row) h.Tap(BUTTON_UP);
  }
  // B + L: the next press starts a selection at the cursor.
  void StartSelection() { h.Chord(EPBM_B, BUTTON_L); }
  // Every row of a column pair filled with values that tell them apart.
  void Fill(int pair) {
    uint32_t *commands[] = {T().cmd1, T().cmd2, T().cmd3};
    unsigned short *parameters[] = {T().param1, T().param2, T().param3};
    for (int row = 0; row < TABLE_STEPS; ++row) {
      commands[pair][row] = CommandList::At(1 + row);
      parameters[pair][row] = static_cast<unsigned short>(0x100 * pair + row);
    }
  }

  WindowHarness h;
  ViewContext context;
  TableView *view;
};

TEST_F(TableViewTest, DrawsTitleRowsCommandsAndParameters) {
  T().cmd1[0] = CMD_ARPG;
  T().param1[0] = 0x0C07;
  T().cmd3[15] = CMD_VOLM;
  T().param3[15] = 0xFFFF;
  T().cmd2[3] = 0x01020304;  // no command: a file can hold any code
  Redraw();
  EXPECT_EQ(h.Row(0), "Table 07");
  EXPECT_EQ(h.Row(TOP), "P G    00 ARPG 0C07 ---- 0000 ---- 0000") << h.Dump();
  EXPECT_EQ(h.Row(TOP + 3), "       03 ---- 0000 ???? 0000 ---- 0000");
  EXPECT_EQ(h.Row(TOP + 15), "       0F ---- 0000 ---- 0000 VOLM FFFF");
  EXPECT_EQ(h.Slot(2, TOP + 2), CI_HILITE2) << "the map marks the table under the phrase";
  EXPECT_EQ(h.Slot(7, TOP), CI_HILITE1);
  EXPECT_TRUE(h.Inverted(10, TOP));
  EXPECT_EQ(h.Slot(10, TOP), CI_HILITE2);
  EXPECT_FALSE(h.Inverted(15, TOP));

  // On a parameter the field is drawn over the cell, its digit marked.
  h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(h.Attributes(TOP).substr(10, 9), "11110dddb") << "digit 0 in the foreground, inverted";
  h.Chord(EPBM_B, BUTTON_LEFT);
  h.Show(*view, VT_TABLE2);
  EXPECT_EQ(h.Slot(3, TOP + 2), CI_HILITE2) << "the map marks the table under the instrument";
}

TEST_F(TableViewTest, CommandsStepInsertAndPick) {
  T().cmd1[0] = CMD_ARPG;
  T().cmd2[5] = CMD_TABLE;
  Redraw();
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Command(0, 0), "CRSH");
  // Picking a command makes it the one an empty cell takes.
  GoTo(2, 5);
  h.Tap(BUTTON_A);
  GoTo(4, 9);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Command(2, 9), "TABL");
  // So does a step.
  h.Chord(EPBM_A, BUTTON_LEFT);
  EXPECT_EQ(Command(2, 9), "STOP");
  GoTo(0, 10);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Command(0, 10), "STOP");
  EXPECT_EQ(T().cmd1[10], CMD_STOP);
  // A code no command has stays as it is.
  T().cmd3[11] = 0x01020304;
  GoTo(4, 11);
  h.Chord(EPBM_A, BUTTON_UP);
  h.Chord(EPBM_A, BUTTON_LEFT);
  EXPECT_EQ(T().cmd3[11], 0x01020304u);
}

TEST_F(TableViewTest, ParametersEditDigitByDigitAndWrap) {
  T().param2[4] = 0xFFFF;
  T().param2[5] = 0x1234;
  Redraw();
  GoTo(3, 4);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(T().param2[4], 0x0000) << "written into the table at once";
  EXPECT_EQ(Parameter(1, 4), "0000");
  h.Chord(EPBM_A, BUTTON_LEFT);  // digit 1
  h.Chord(EPBM_A, BUTTON_DOWN);
  EXPECT_EQ(T().param2[4], 0xFFF0);
  // The field takes the parameter of the row it moves to.
  h.Tap(BUTTON_DOWN);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(T().param2[5], 0x1244);
  EXPECT_EQ(T().param2[4], 0xFFF0);
  // The cursor stays inside the table.
  GoTo(5, 15);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(view->GetCursorColumn(), 5);
  EXPECT_EQ(view->GetCursorRow(), 15);
}

TEST_F(TableViewTest, BAndDirectionChangesTheTableWrapping) {
  struct Case {
    int from, button, to;
  } cases[] = {
      {0x7F, BUTTON_RIGHT, 0x00}, {0x00, BUTTON_LEFT, 0x7F}, {0x05, BUTTON_UP, 0x15}, {0x05, BUTTON_DOWN, 0x75}};
  for (const Case &c : cases) {
    context.currentTable = c.from;
    h.Chord(EPBM_B, c.button);
    EXPECT_EQ(context.currentTable, c.to) << c.from << " " << c.button;
  }
  EXPECT_EQ(h.Row(0), "Table 75");
  // The parameter under the cursor comes from the new table.
  T(0x75).param1[0] = 0x00AB;
  T(0x76).param1[0] = 0x00CD;
  h.Tap(BUTTON_RIGHT);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(T(0x76).param1[0], 0x00CE);
  EXPECT_EQ(T(0x75).param1[0], 0x00AB);
}

TEST_F(TableViewTest, CopyCutAndPasteWrapWithinTheTable) {
  Fill(0);
  Fill(1);
  Redraw();
  // Rows 0-2 of the first pair, copied, pasted at row 14: rows 14, 15, 0.
  StartSelection();
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_RIGHT);
  EXPECT_TRUE(h.Inverted(15, TOP + 2));
  EXPECT_FALSE(h.Inverted(20, TOP + 2));
  h.Tap(BUTTON_B);
  EXPECT_EQ(view->GetCursorRow(), 0) << "back where the selection started";
  EXPECT_EQ(view->GetCursorColumn(), 0);
  GoTo(2, 14);  // the columns copied are pasted, whatever the cursor's
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(T().cmd1[14], CommandList::At(1));
  EXPECT_EQ(T().param1[15], 0x0001);
  EXPECT_EQ(T().cmd1[0], CommandList::At(3));
  EXPECT_EQ(T().param1[0], 0x0002);
  EXPECT_EQ(T().cmd1[1], CommandList::At(2)) << "row 1 untouched";
  EXPECT_EQ(T().cmd2[14], CommandList::At(15)) << "the second pair untouched";
  EXPECT_EQ(view->GetCursorRow(), 1) << "down by three, wrapping";

  // Cut a block: commands empty, parameters 0, cursor back.
  GoTo(3, 6);
  StartSelection();
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_LEFT);
  h.Chord(EPBM_A, BUTTON_L);
  for (int row : {6, 7}) {
    EXPECT_EQ(T().cmd2[row], CMD_NONE) << row;
    EXPECT_EQ(T().param2[row], 0) << row;
    EXPECT_EQ(T().param1[row], row) << row;
  }
  EXPECT_EQ(view->GetCursorColumn(), 3);
  EXPECT_EQ(view->GetCursorRow(), 6);
  EXPECT_EQ(view->GetMode(), 0);

  // B + A cuts a cell with its partner, from either of the two.
  GoTo(1, 8);
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(T().cmd1[8], CMD_NONE);
  EXPECT_EQ(T().param1[8], 0);
  EXPECT_EQ(T().cmd2[8], CommandList::At(9));
  GoTo(1, 12);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(T().cmd1[12], CommandList::At(9));
  EXPECT_EQ(T().param1[12], 8);
}

TEST_F(TableViewTest, WideningTwiceSelectsTheWholeTable) {
  Fill(0);
  Fill(1);
  Fill(2);
  GoTo(3, 5);
  StartSelection();
  h.Chord(EPBM_L, BUTTON_B);  // L first: B alone would copy
  for (int x : {10, 15, 20, 25, 30, 35}) EXPECT_TRUE(h.Inverted(x, TOP + 5)) << x;
  EXPECT_FALSE(h.Inverted(10, TOP + 4));
  h.Chord(EPBM_L, BUTTON_B);
  EXPECT_TRUE(h.Inverted(10, TOP));
  EXPECT_TRUE(h.Inverted(35, TOP + 15));
  // Cut it all and paste it back, a row down.
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_TRUE(TableHolder::IsEmpty(T()));
  GoTo(0, 1);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(T().cmd3[1], CommandList::At(1));
  EXPECT_EQ(T().param3[0], 0x20F);
  EXPECT_EQ(view->GetCursorRow(), 1);
}

TEST_F(TableViewTest, SelectionIgnoresEditsAndFocusCancelsIt) {
  Fill(0);
  Redraw();
  StartSelection();
  h.Tap(BUTTON_DOWN);
  h.Chord(EPBM_A, BUTTON_UP);
  h.Tap(BUTTON_A);
  EXPECT_EQ(T().cmd1[0], CommandList::At(1));
  EXPECT_EQ(T().cmd1[1], CommandList::At(2));
  EXPECT_EQ(view->GetMode(), 3);
  Redraw();  // focus again
  EXPECT_EQ(view->GetMode(), 0);
  EXPECT_FALSE(h.Inverted(10, TOP));
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(T().cmd1[1], CommandList::NextCommandGroup(CommandList::At(2)));
}

TEST_F(TableViewTest, RReturnsWhereTheTableWasReachedFrom) {
  // The window is not watching: the test makes each switch itself.
  SwitchRecorder recorder;
  view->AddObserver(recorder);
  // Reached from the instrument: R + LEFT marks it under the phrase, and
  // R + UP then returns to the phrase.
  h.Show(*view, VT_TABLE2);
  h.Chord(EPBM_R, BUTTON_LEFT);
  h.Show(*view, VT_TABLE);
  EXPECT_EQ(h.Slot(2, TOP + 2), CI_HILITE2);
  EXPECT_EQ(h.Slot(3, TOP + 2), CI_HILITE1);
  h.Chord(EPBM_R, BUTTON_UP);
  h.Chord(EPBM_R, BUTTON_LEFT);  // already under the phrase: nothing
  // R + RIGHT marks it under the instrument, and R + UP returns there.
  h.Chord(EPBM_R, BUTTON_RIGHT);
  h.Show(*view, VT_TABLE2);
  EXPECT_EQ(h.Slot(3, TOP + 2), CI_HILITE2);
  h.Chord(EPBM_R, BUTTON_UP);
  h.Chord(EPBM_R, BUTTON_RIGHT);  // already there: nothing
  // Inside a selection R + UP goes to the phrase, whichever way in.
  StartSelection();
  h.Chord(EPBM_R, BUTTON_UP);
  EXPECT_EQ(recorder.requests, (std::vector<int>{VT_TABLE, VT_PHRASE, VT_TABLE2, VT_INSTRUMENT, VT_PHRASE}));
  view->RemoveObserver(recorder);

  h.Player().calls.clear();
  h.Show(*view, VT_TABLE);
  h.Tap(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnStartButton(2,0)", "OnStartButton(2,1)"}));
}

TEST_F(TableViewTest, MarkersFollowTheRunnerOfTheCurrentChannel) {
  FakePlayerState &player = h.Player();
  context.songColumn = 2;
  player.running = true;
  player.playedTable[2] = 0x07;
  player.playedTableRow[2][0] = 1;
  player.playedTableRow[2][1] = 5;
  player.playedTableRow[2][2] = 15;
  h.PlayerUpdate();
  EXPECT_EQ(h.Cells(9, TOP + 1, 1), ">");
  EXPECT_EQ(h.Cells(19, TOP + 5, 1), ">");
  EXPECT_EQ(h.Cells(29, TOP + 15, 1), ">");
  // The rows move: the old markers go.
  player.playedTableRow[2][0] = 2;
  h.PlayerUpdate();
  EXPECT_EQ(h.Cells(9, TOP + 1, 1), " ");
  EXPECT_EQ(h.Cells(9, TOP + 2, 1), ">");
  // Another table, or the runner of another channel: no markers.
  player.playedTable[2] = 0x08;
  player.playedTable[3] = 0x07;
  h.PlayerUpdate();
  for (int row = 0; row < 16; ++row)
    for (int x : {9, 19, 29}) EXPECT_EQ(h.Cells(x, TOP + row, 1), " ") << x << " " << row;
  // A drawing while playing puts them back.
  player.playedTable[2] = 0x07;
  Redraw();
  EXPECT_EQ(h.Cells(19, TOP + 5, 1), ">");
  h.PlayerUpdate(PET_STOP);
  EXPECT_EQ(h.Cells(19, TOP + 5, 1), " ");
  player.running = false;
}

class GrooveViewTest : public ::testing::Test {
protected:
  GrooveViewTest() : context(nullptr), view(h.Window(), &context) {
    Groove::GetInstance()->Reset();
    h.Show(view, VT_GROOVE);
  }
  ~GrooveViewTest() override { Groove::GetInstance()->Reset(); }

  unsigned char *Steps(int groove = 0) { return Groove::GetInstance()->GetGroove(groove); }
  std::string Step(int row) { return h.Cells(10, TOP + row, 2); }
  void GoTo(int row) {
    while (view.GetCursorRow() < row) h.Tap(BUTTON_DOWN);
    while (view.GetCursorRow() > row) h.Tap(BUTTON_UP);
  }

  WindowHarness h;
  ViewContext context;
  GrooveView view;
};

TEST_F(GrooveViewTest, DrawsTheStepsOfTheGroove) {
  h.Show(view, VT_GROOVE);
  EXPECT_EQ(h.Row(0), "Groove: 00");
  EXPECT_EQ(h.Row(TOP), "P G    00 06") << h.Dump();
  EXPECT_EQ(h.Row(TOP + 1), "SCPI   01 06");
  EXPECT_EQ(h.Row(TOP + 2), "  TT   02 --");
  EXPECT_EQ(h.Slot(2, TOP), CI_HILITE2) << "the map marks the groove";
  EXPECT_TRUE(h.Inverted(10, TOP));
  EXPECT_EQ(h.Slot(10, TOP), CI_NORMAL);
  EXPECT_FALSE(h.Inverted(10, TOP + 1));
}

TEST_F(GrooveViewTest, StepsStayWithinOneToFifteen) {
  // The step is set with the first button already down, as A alone would
  // fill an empty step first.
  struct Case {
    unsigned char before;
    int held, button;
    const char *shown;
  } cases[] = {
      {0x0F, BUTTON_A, BUTTON_UP, "0F"},    {0x01, BUTTON_A, BUTTON_DOWN, "01"}, {0x01, BUTTON_A, BUTTON_LEFT, "01"},
      {0x06, BUTTON_A, BUTTON_RIGHT, "07"}, {0x06, BUTTON_A, BUTTON_DOWN, "05"}, {0xFF, BUTTON_A, BUTTON_RIGHT, "0F"},
      {0xFF, BUTTON_A, BUTTON_DOWN, "0F"},  {0x00, BUTTON_A, BUTTON_LEFT, "01"}, {0x30, BUTTON_A, BUTTON_UP, "0F"},
      {0x06, BUTTON_B, BUTTON_A, "--"},
  };
  GoTo(5);
  for (const Case &c : cases) {
    h.Press(c.held);
    Steps()[5] = c.before;
    h.Tap(c.button);
    h.Release(c.held);
    EXPECT_EQ(Step(5), c.shown) << int(c.before) << " " << c.button;
  }
  // A alone fills an empty step with 1 and leaves others.
  Steps()[5] = GROOVE_EMPTY;
  h.Tap(BUTTON_A);
  EXPECT_EQ(Step(5), "01");
  Steps()[5] = 0x09;
  h.Tap(BUTTON_A);
  EXPECT_EQ(Step(5), "09");
}

TEST_F(GrooveViewTest, CursorAndGrooveWrap) {
  h.Tap(BUTTON_UP);
  EXPECT_EQ(view.GetCursorRow(), 15);
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(view.GetCursorRow(), 0);
  struct Case {
    int button, groove;
  } cases[] = {{BUTTON_LEFT, 0x1F}, {BUTTON_RIGHT, 0x00}, {BUTTON_DOWN, 0x10}, {BUTTON_UP, 0x00}, {BUTTON_UP, 0x10}};
  for (const Case &c : cases) {
    h.Chord(EPBM_B, c.button);
    EXPECT_EQ(context.currentGroove, c.groove) << c.button;
  }
  EXPECT_EQ(h.Row(0), "Groove: 10");
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Steps(0x10)[0], 7);
  EXPECT_EQ(Steps(0)[0], 6);

  SwitchRecorder recorder;
  view.AddObserver(recorder);
  h.Chord(EPBM_R, BUTTON_DOWN);
  view.RemoveObserver(recorder);
  EXPECT_EQ(recorder.requests, (std::vector<int>{VT_PHRASE}));
  h.Player().calls.clear();
  h.Tap(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnStartButton(2,0)", "OnStartButton(2,1)"}));
}

TEST_F(GrooveViewTest, TheMarkerFollowsTheChannelStep) {
  FakePlayerState &player = h.Player();
  context.songColumn = 1;
  player.running = true;
  player.grooveNumber[1] = 0;
  player.grooveStep[1] = 1;
  h.PlayerUpdate();
  EXPECT_EQ(h.Cells(9, TOP + 1, 1), ">");
  player.grooveStep[1] = 0;
  h.PlayerUpdate();
  EXPECT_EQ(h.Cells(9, TOP + 1, 1), " ");
  EXPECT_EQ(h.Cells(9, TOP, 1), ">");
  // Another groove on the current channel: no marker.
  player.grooveNumber[1] = 3;
  player.grooveNumber[0] = 0;
  h.PlayerUpdate();
  EXPECT_EQ(h.Cells(9, TOP, 1), " ");
  player.running = false;
}

}  // namespace
