#include "audio/MixerService.h"
#include "audio/player/PlayerMixer.h"
#include "engine/CommandList.h"
#include "engine/SyncMaster.h"
#include "engine/player/Player.h"
#include "foundation/Path.h"
#include "foundation/Variable.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/Song.h"
#include "model/TableHolder.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/TempDir.h"
#include "support/ui/WindowHarness.h"
#include "ui/PhraseView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int TOP = 4;  // screen row of step 0
const int PHRASE = 0x0A;
const int CHAIN = 0x03;

// Screen columns of the six phrase columns.
const int COLUMN_X[] = {10, 14, 18, 23, 28, 33};
const int COLUMN_WIDTH[] = {4, 3, 4, 4, 4, 4};

class SwitchRecorder : public I_Observer {
public:
  void Update(Observable &, void *data) override {
    ViewEvent *event = static_cast<ViewEvent *>(data);
    if (event->type == VET_SWITCH_VIEW) requests.push_back(*static_cast<ViewType *>(event->data));
  }
  std::vector<int> requests;
};

class PhraseViewTest : public ::testing::Test {
protected:
  PhraseViewTest() : context(new Project()), song(*context.song), phrases(song.phrases) {
    ProjectSession::ResetProcessState();
    context.currentChain = CHAIN;
    context.currentPhrase = PHRASE;
    view = new PhraseView(h.Window(), &context);
    h.Show(*view, VT_PHRASE);
  }
  ~PhraseViewTest() override {
    delete view;
    ProjectSession::ResetProcessState();
  }

  int Index(int step) { return PHRASE * STEPS_PER_PHRASE + step; }
  unsigned char &Note(int step) { return phrases.note[Index(step)]; }
  unsigned char &Instrument(int step) { return phrases.instr[Index(step)]; }
  uint32_t &Command(int column, int step) {
    return column == 2 ? phrases.cmd1[Index(step)] : phrases.cmd2[Index(step)];
  }
  unsigned short &Parameter(int column, int step) {
    return column == 3 ? phrases.param1[Index(step)] : phrases.param2[Index(step)];
  }
  unsigned char &ChainStep(int chain, int step) { return song.chains.data[chain * STEPS_PER_CHAIN + step]; }
  unsigned char &Grid(int channel, int row) { return song.data[row * SONG_CHANNEL_COUNT + channel]; }
  // A column of a step as drawn.
  std::string Cell(int column, int step) { return h.Cells(COLUMN_X[column], TOP + step, COLUMN_WIDTH[column]); }
  std::string Marker(int step) { return h.Cells(9, TOP + step, 1); }
  void Redraw() { h.Show(*view, VT_PHRASE); }
  void GoTo(int column, int step) {
    while (view->CursorColumn() < column) h.Tap(BUTTON_RIGHT);
    while (view->CursorColumn() > column) h.Tap(BUTTON_LEFT);
    while (view->CursorRow() < step) h.Tap(BUTTON_DOWN);
    while (view->CursorRow() > step) h.Tap(BUTTON_UP);
  }
  // B + L, then A with L still held.
  void Clone() {
    h.Press(BUTTON_B);
    h.Press(BUTTON_L);
    h.Release(BUTTON_B);
    h.Tap(BUTTON_A);
    h.Release(BUTTON_L);
  }
  // B + L, then a direction: a selection from the cursor.
  void Select(int button, int times) {
    h.Chord(EPBM_B, BUTTON_L);
    for (int i = 0; i < times; ++i) h.Tap(button);
  }
  InstrumentBank &Bank() { return *context.project->GetInstrumentBank(); }

  WindowHarness h;
  ViewContext context;
  Song &song;
  PhraseBank &phrases;
  PhraseView *view;
};

TEST_F(PhraseViewTest, DrawsEveryColumnAndTheInstrumentName) {
  Note(0) = 60;
  Instrument(0) = 0x80;
  Command(2, 0) = CMD_VOLM;
  Parameter(3, 0) = 0x00AB;
  Command(4, 0) = CMD_TABLE;
  Parameter(5, 0) = 0x1234;
  Note(1) = 0;
  Instrument(1) = 0x8F;
  Note(2) = 0x77;
  Note(3) = 0x0D;
  Redraw();
  EXPECT_EQ(h.Row(0), "Phrase 0a   I80: MIDI CH 01") << h.Dump();
  EXPECT_EQ(h.Row(TOP), "P G    00 C  3I80 VOLM 00AB TABL 1234");
  EXPECT_EQ(h.Row(TOP + 1), "SCPI   01 C -2I8F ---- 0000 ---- 0000");
  EXPECT_EQ(h.Row(TOP + 2), "  TT   02 B  7I-- ---- 0000 ---- 0000");
  EXPECT_EQ(h.Row(TOP + 3), "       03 C#-1I-- ---- 0000 ---- 0000");
  EXPECT_EQ(h.Row(TOP + 15), "       0F ----I-- ---- 0000 ---- 0000");
  EXPECT_EQ(h.Row(TOP + 16), "");
  EXPECT_EQ(h.Slot(2, TOP + 1), CI_HILITE2) << "the map marks the phrase view";
  EXPECT_EQ(h.Slot(7, TOP), CI_HILITE1);
  for (int x = 10; x < 14; ++x) EXPECT_TRUE(h.Inverted(x, TOP)) << x;
  EXPECT_FALSE(h.Inverted(14, TOP));

  // The name follows the cursor's row; a step without instrument shows none.
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(h.Row(0), "Phrase 0a   I8f: MIDI CH 16");
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(h.Row(0), "Phrase 0a");
}

// A file can hold what the editors never write; each value keeps to its
// own column.
TEST_F(PhraseViewTest, ValuesNoEditorWritesDrawInTheirColumns) {
  Note(0) = 0x80;
  Instrument(0) = 0xA0;
  Command(2, 0) = 0x7F00412A;  // '*', 'A', 0, 0x7F
  Note(1) = 0xFE;
  Instrument(1) = 0x90;
  Command(4, 1) = 0xFF20FF41;
  GoTo(2, 0);
  EXPECT_EQ(h.Row(TOP), "P G    00 ?80 IA0 *A?? 0000 ---- 0000") << h.Dump();
  EXPECT_EQ(h.Row(TOP + 1), "SCPI   01 ?FE I90 ---- 0000 A? ? 0000");
  EXPECT_EQ(h.Row(0), "Phrase 0a") << "no instrument A0 to name";
  EXPECT_EQ(Note(0), 0x80) << "drawing rewrites nothing";
  EXPECT_EQ(Command(2, 0), 0x7F00412Au);
}

TEST_F(PhraseViewTest, AAndDirectionEditRules) {
  struct Case {
    int column, before, button;
    const char *shown;
  } cases[] = {
      {0, 0x00, BUTTON_LEFT, "B  7"}, {0, 0x77, BUTTON_RIGHT, "C -2"}, {0, 0x05, BUTTON_DOWN, "F  7"},
      {0, 60, BUTTON_UP, "C  4"},     {0, 0x90, BUTTON_RIGHT, "C# 0"},  // 0x91 wraps to 0x19
      {0, 0xFE, BUTTON_UP, "D  0"},                                     // 0x10A wraps to 0x1A
      {1, 0x85, BUTTON_UP, "I05"},    {1, 0x00, BUTTON_LEFT, "I8F"},   {1, 0x8F, BUTTON_RIGHT, "I00"},
      {1, 0x10, BUTTON_DOWN, "I00"},  {1, 0xF0, BUTTON_UP, "I70"},
  };
  for (const Case &c : cases) {
    GoTo(c.column, 2);
    Note(2) = c.column == 0 ? static_cast<unsigned char>(c.before) : 60;
    Instrument(2) = c.column == 1 ? static_cast<unsigned char>(c.before) : 0;
    h.Chord(EPBM_A, c.button);
    EXPECT_EQ(Cell(c.column, 2), c.shown) << "column " << c.column << " from " << c.before << " button " << c.button;
  }
}

TEST_F(PhraseViewTest, CommandsStepThroughTheListAndItsLetterGroups) {
  struct Case {
    uint32_t before;
    int button;
    const char *shown;
  } cases[] = {
      {CMD_ARPG, BUTTON_LEFT, "ARPG"},     {CMD_CRSH, BUTTON_LEFT, "ARPG"}, {CMD_NONE, BUTTON_RIGHT, "ARPG"},
      {CMD_VOLM, BUTTON_RIGHT, "VOLM"},    {CMD_FBMX, BUTTON_UP, "GROV"},   {CMD_NONE, BUTTON_UP, "ARPG"},
      {CMD_TABLE, BUTTON_DOWN, "STOP"},    {CMD_ARPG, BUTTON_DOWN, "ARPG"}, {CMD_FRES, BUTTON_DOWN, "DLAY"},
      {FourCC("Q??Q"), BUTTON_UP, "Q??Q"},  // not a command: left alone
  };
  // A fresh view each time: the press of A alone before the direction
  // puts the last command (none in a new view) into an empty cell.
  PhraseView *first = view;
  for (int column : {2, 4}) {
    for (const Case &c : cases) {
      PhraseView fresh(h.Window(), &context);
      view = &fresh;
      h.Show(fresh, VT_PHRASE);
      GoTo(column, 5);
      Command(column, 5) = c.before;
      h.Chord(EPBM_A, c.button);
      EXPECT_EQ(Cell(column, 5), c.shown) << "column " << column << " button " << c.button << " to " << c.shown;
      view = first;
      h.Show(*first, VT_PHRASE);
    }
  }
}

TEST_F(PhraseViewTest, ParameterFieldMovesItsDigitAndWraps) {
  GoTo(3, 1);
  Parameter(3, 1) = 0x0000;
  Redraw();
  EXPECT_EQ(Cell(3, 1), "0000");
  for (int x = 23; x < 27; ++x) EXPECT_TRUE(h.Inverted(x, TOP + 1)) << x;
  EXPECT_EQ(h.Slot(26, TOP + 1), CI_NORMAL) << "the digit under edit";
  EXPECT_EQ(h.Slot(25, TOP + 1), CI_HILITE2);

  struct Step {
    int button;
    unsigned short value;
    int digit;
  } steps[] = {
      {BUTTON_DOWN, 0xFFFF, 0},  // below 0 wraps to the top
      {BUTTON_UP, 0x0000, 0},   {BUTTON_LEFT, 0x0000, 1},  {BUTTON_UP, 0x0010, 1},
      {BUTTON_LEFT, 0x0010, 2}, {BUTTON_LEFT, 0x0010, 3},  {BUTTON_LEFT, 0x0010, 3},  // stops at the top digit
      {BUTTON_DOWN, 0xF010, 3},                                                       // 0x10 - 0x1000 wraps
      {BUTTON_UP, 0x0010, 3},   {BUTTON_RIGHT, 0x0010, 2},
  };
  for (const Step &s : steps) {
    h.Chord(EPBM_A, s.button);
    EXPECT_EQ(Parameter(3, 1), s.value) << "written to the phrase at once, button " << s.button;
    EXPECT_EQ(view->ParameterDigit(), s.digit) << s.button;
  }
  EXPECT_EQ(view->LastParameter(), 0x0010);
  EXPECT_EQ(h.Slot(24, TOP + 1), CI_NORMAL) << h.Dump();

  // The field follows the cursor into the second parameter column and
  // takes the value there.
  Parameter(5, 2) = 0x00FF;
  GoTo(5, 2);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Parameter(5, 2), 0x01FF);
  EXPECT_EQ(Cell(5, 2), "01FF");
  EXPECT_EQ(Parameter(3, 1), 0x0010);
}

TEST_F(PhraseViewTest, AAloneInsertsTheLastValuesAndPicksFilledCells) {
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 0), "C  3");
  EXPECT_EQ(Cell(1, 0), "I00");
  EXPECT_EQ(Note(0), 60);

  // A filled step gives its note and instrument to the next empty one.
  Note(1) = 0x30;
  Instrument(1) = 0x07;
  GoTo(0, 1);
  h.Tap(BUTTON_A);
  GoTo(0, 2);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(0, 2), "C  2");
  EXPECT_EQ(Cell(1, 2), "I07");

  // The instrument column alone.
  Instrument(3) = 0x21;
  GoTo(1, 3);
  h.Tap(BUTTON_A);
  GoTo(1, 4);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(1, 4), "I21");
  EXPECT_EQ(Cell(0, 4), "----");

  // Commands from either column; a parameter column does nothing.
  Command(4, 5) = CMD_PTCH;
  GoTo(4, 5);
  h.Tap(BUTTON_A);
  GoTo(2, 6);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(2, 6), "PTCH");
  GoTo(3, 6);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(3, 6), "0000");
}

// What an edit makes is what A enters next, except for the second
// command column.
TEST_F(PhraseViewTest, EditsSetTheValuesEnteredNext) {
  Note(0) = 60;
  Instrument(0) = 0x02;
  Command(2, 0) = CMD_KILL;
  Command(4, 0) = CMD_PAN;
  h.Chord(EPBM_A, BUTTON_RIGHT);
  GoTo(1, 0);
  h.Chord(EPBM_A, BUTTON_UP);
  GoTo(2, 0);
  h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(view->LastCommand(), CMD_LEGA);
  GoTo(4, 0);
  h.Chord(EPBM_A, BUTTON_RIGHT);  // the A alone picks PAN, the step gives PFIN
  EXPECT_EQ(Cell(4, 0), "PFIN");
  EXPECT_EQ(view->LastNote(), 61);
  EXPECT_EQ(view->LastInstrument(), 0x12);
  EXPECT_EQ(view->LastCommand(), CMD_PAN) << "a second-command step is not remembered";
  GoTo(0, 1);
  h.Tap(BUTTON_A);
  GoTo(2, 1);
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Cells(10, TOP + 1, 12), "C# 3I12 PAN ");
}

TEST_F(PhraseViewTest, AAloneTwiceGivesAnInstrumentWithoutSample) {
  Bank().GetInstrument(0)->FindVariable("sample")->SetInt(0);
  Bank().GetInstrument(1)->FindVariable("sample")->SetInt(1);
  ASSERT_EQ(Bank().GetNextFreeSampleInstrument(), 2);
  Instrument(0) = 0x40;
  GoTo(1, 0);
  h.Tap(BUTTON_A);
  EXPECT_EQ(view->GetMode(), 1);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(1, 0), "I02");
  EXPECT_EQ(view->LastInstrument(), 2);

  // No A alone in between: the second press picks again.
  Instrument(1) = 0x41;
  GoTo(1, 1);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_UP);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Cell(1, 1), "I41");
}

TEST_F(PhraseViewTest, TablesAreAllocatedAndClonedFromATablParameter) {
  TableHolder *tables = TableHolder::GetInstance();
  for (int t = 0; t < 4; ++t) tables->SetUsed(t);
  Command(4, 3) = CMD_TABLE;
  Parameter(5, 3) = 0x0002;
  GoTo(5, 3);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Parameter(5, 3), 4);
  EXPECT_EQ(Cell(5, 3), "0004");
  EXPECT_TRUE(tables->IsUsed(4));

  tables->GetTable(4).cmd2[7] = CMD_PTCH;
  tables->GetTable(4).param2[7] = 0x0C;
  Clone();
  EXPECT_EQ(Parameter(5, 3), 5);
  EXPECT_EQ(tables->GetTable(5).cmd2[7], CMD_PTCH);
  EXPECT_EQ(tables->GetTable(5).param2[7], 0x0C);
  EXPECT_EQ(view->GetMode(), 0);

  // A parameter of another command allocates nothing.
  Command(2, 4) = CMD_VOLM;
  GoTo(3, 4);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  Clone();
  EXPECT_EQ(Parameter(3, 4), 0);

  // No table free: nothing changes.
  for (int t = 0; t < TABLE_COUNT; ++t) tables->SetUsed(t);
  GoTo(5, 3);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  Clone();
  EXPECT_EQ(Parameter(5, 3), 5);
  EXPECT_EQ(Cell(5, 3), "0005");
}

TEST_F(PhraseViewTest, CursorRunsIntoTheNeighbouringStepsOfTheChain) {
  ChainStep(CHAIN, 3) = PHRASE;
  context.chainRow = 3;
  GoTo(0, 15);
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(view->CursorRow(), 15) << "chain row 4 is empty";
  EXPECT_EQ(context.currentPhrase, PHRASE);
  EXPECT_EQ(context.chainRow, 3);

  ChainStep(CHAIN, 4) = 0x21;
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(view->CursorRow(), 0);
  EXPECT_EQ(context.currentPhrase, 0x21);
  EXPECT_EQ(context.chainRow, 4);
  EXPECT_EQ(h.Row(0), "Phrase 21");
  h.Tap(BUTTON_UP);
  EXPECT_EQ(view->CursorRow(), 15);
  EXPECT_EQ(context.currentPhrase, PHRASE);
  EXPECT_EQ(context.chainRow, 3);

  // Not in a selection, and not past the chain's ends.
  Select(BUTTON_DOWN, 1);
  EXPECT_EQ(context.currentPhrase, PHRASE);
  EXPECT_EQ(view->CursorRow(), 15);
  h.Tap(BUTTON_B);
  context.chainRow = 15;
  ChainStep(CHAIN, 15) = PHRASE;
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(view->CursorRow(), 15);
  EXPECT_EQ(context.chainRow, 15);
  context.chainRow = 0;
  ChainStep(CHAIN, 0) = PHRASE;
  GoTo(0, 0);
  h.Tap(BUTTON_UP);
  EXPECT_EQ(view->CursorRow(), 0);
  EXPECT_EQ(context.chainRow, 0);
}

TEST_F(PhraseViewTest, BAndDirectionMovesToNeighbouringPhrases) {
  context.songColumn = 3;
  context.songTop = 20;
  context.songRow = 2;  // song row 22
  context.chainRow = 5;
  ChainStep(CHAIN, 4) = 0x11;
  ChainStep(CHAIN, 5) = PHRASE;
  Grid(4, 22) = 0x07;
  ChainStep(0x07, 5) = 0x12;
  Grid(2, 22) = 0x08;  // its step 5 is empty
  struct Case {
    unsigned short held;
    int button;
    int phrase, chain, chainRow, channel;  // afterwards
  } cases[] = {
      {EPBM_B, BUTTON_DOWN, PHRASE, CHAIN, 5, 3},  // chain row 6 is empty
      {EPBM_B, BUTTON_UP, 0x11, CHAIN, 4, 3},     {EPBM_B, BUTTON_DOWN, PHRASE, CHAIN, 5, 3},
      {EPBM_B, BUTTON_LEFT, PHRASE, CHAIN, 5, 3}, {EPBM_B, BUTTON_RIGHT, 0x12, 0x07, 5, 4},
  };
  for (const Case &c : cases) {
    h.Chord(c.held, c.button);
    EXPECT_EQ(context.currentPhrase, c.phrase) << c.button;
    EXPECT_EQ(context.currentChain, c.chain) << c.button;
    EXPECT_EQ(context.chainRow, c.chainRow) << c.button;
    EXPECT_EQ(context.songColumn, c.channel) << c.button;
  }
  EXPECT_EQ(h.Row(0), "Phrase 12");
}

TEST_F(PhraseViewTest, CopyPasteWrapsAndCutClearsEveryColumn) {
  for (int s = 0; s < 3; ++s) {
    Note(s) = static_cast<unsigned char>(0x30 + s);
    Instrument(s) = static_cast<unsigned char>(s);
    Command(2, s) = CMD_VOLM;
    Parameter(3, s) = static_cast<unsigned short>(0x100 + s);
    Command(4, s) = CMD_PAN;
    Parameter(5, s) = static_cast<unsigned short>(0x200 + s);
  }
  // Rows 0-2, all six columns (B + L widens), pasted at 14: rows 14, 15, 0.
  Select(BUTTON_DOWN, 2);
  h.Chord(EPBM_L, BUTTON_B);
  EXPECT_EQ(view->CursorColumn(), 5);
  h.Tap(BUTTON_B);
  EXPECT_EQ(view->CursorRow(), 0) << "back where the selection started";
  EXPECT_EQ(view->CursorColumn(), 0);
  Note(0) = EMPTY_VALUE;  // what the paste puts back on row 0 is row 2
  GoTo(0, 14);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(h.Cells(10, TOP + 14, 27), "C  2I00 VOLM 0100 PAN  0200");
  EXPECT_EQ(h.Cells(10, TOP + 15, 27), "C# 2I01 VOLM 0101 PAN  0201");
  EXPECT_EQ(h.Cells(10, TOP + 0, 27), "D  2I02 VOLM 0102 PAN  0202");
  EXPECT_EQ(h.Cells(10, TOP + 1, 27), "C# 2I01 VOLM 0101 PAN  0201") << "row 1 untouched";
  EXPECT_EQ(view->CursorRow(), 1) << "down by three, wrapping";

  // Cut over rows 14-15: every column cleared; the cursor goes back.
  GoTo(0, 14);
  Select(BUTTON_DOWN, 1);
  h.Chord(EPBM_L, BUTTON_B);
  h.Chord(EPBM_A, BUTTON_L);
  for (int s : {14, 15}) EXPECT_EQ(h.Cells(10, TOP + s, 27), "----I-- ---- 0000 ---- 0000") << s;
  EXPECT_EQ(Note(14), EMPTY_VALUE);
  EXPECT_EQ(Command(4, 15), CMD_NONE);
  EXPECT_EQ(view->CursorRow(), 14);
  EXPECT_EQ(view->CursorColumn(), 0);

  // B + A takes a cell with its partner: a command with its parameter, and
  // a parameter alone.
  GoTo(2, 1);
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(h.Cells(10, TOP + 1, 27), "C# 2I01 ---- 0000 PAN  0201");
  GoTo(5, 2);
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(Parameter(5, 2), 0);
  EXPECT_EQ(Command(4, 2), CMD_PAN);
  // The clipboard holds that parameter alone: pasted from a command
  // column (whose A alone enters no command in this view).
  GoTo(2, 8);
  h.Chord(EPBM_A, BUTTON_L);
  EXPECT_EQ(h.Cells(10, TOP + 8, 27), "----I-- ---- 0000 ---- 0202");
}

TEST_F(PhraseViewTest, SelectionEditsOnlyNotesAndInstruments) {
  Note(0) = 60;
  Instrument(0) = 0x01;
  Instrument(1) = 0x8F;  // no note
  Command(2, 0) = CMD_ARPG;
  Select(BUTTON_DOWN, 1);
  h.Chord(EPBM_L, BUTTON_B);  // all six columns
  h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(Note(0), 61);
  EXPECT_EQ(Note(1), EMPTY_VALUE) << "an empty note stays empty";
  EXPECT_EQ(Instrument(0), 0x02);
  EXPECT_EQ(Instrument(1), 0x00);
  EXPECT_EQ(Command(2, 0), CMD_ARPG);
  EXPECT_EQ(Parameter(3, 0), 0);
  EXPECT_EQ(view->LastNote(), 60) << "a block edit enters nothing";
}

TEST_F(PhraseViewTest, RSwitchesScreensAndStartPlaysThePhrase) {
  SwitchRecorder recorder;
  view->AddObserver(recorder);
  context.currentTable = 0x09;
  context.currentInstrument = 0x33;

  // R + DOWN: a row without "TABL" keeps the table; the second command's
  // "TABL" names its table by the low seven bits.
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_EQ(context.currentTable, 0x09);
  Command(4, 0) = CMD_TABLE;
  Parameter(5, 0) = 0x85;
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_EQ(context.currentTable, 0x05);
  Command(2, 0) = CMD_TABLE;
  Parameter(3, 0) = 0x11;
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_EQ(context.currentTable, 0x11) << "the first command first";

  // R + RIGHT: the step's instrument, else the last one; none at all, or
  // one beyond the bank, opens nothing.
  h.Chord(EPBM_R, BUTTON_RIGHT);
  EXPECT_EQ(context.currentInstrument, 0x00) << "the last instrument of a new view";
  Instrument(1) = 0x12;
  GoTo(0, 1);
  h.Chord(EPBM_R, BUTTON_RIGHT);
  EXPECT_EQ(context.currentInstrument, 0x12);
  Note(2) = 60;  // a note without instrument: picking it leaves none to enter
  GoTo(0, 2);
  h.Tap(BUTTON_A);
  GoTo(0, 3);
  h.Chord(EPBM_R, BUTTON_RIGHT);
  Instrument(3) = 0xA0;
  h.Chord(EPBM_R, BUTTON_RIGHT);
  EXPECT_EQ(context.currentInstrument, 0x12);

  h.Chord(EPBM_R, BUTTON_UP);
  h.Chord(EPBM_R, BUTTON_LEFT);
  EXPECT_EQ(recorder.requests,
            (std::vector<int>{VT_TABLE, VT_TABLE, VT_TABLE, VT_INSTRUMENT, VT_INSTRUMENT, VT_GROOVE, VT_CHAIN}));
  view->RemoveObserver(recorder);

  h.Player().calls.clear();
  h.Tap(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnStartButton(2,0)", "OnStartButton(2,1)"}));
}

TEST_F(PhraseViewTest, FocusEndsTheSelectionAndRereadsTheParameter) {
  GoTo(3, 0);
  Select(BUTTON_DOWN, 1);
  EXPECT_EQ(view->GetMode(), 3);
  Parameter(3, 1) = 0x0ABC;
  Redraw();
  EXPECT_EQ(view->GetMode(), 0);
  EXPECT_EQ(Cell(3, 1), "0ABC");
  EXPECT_FALSE(h.Inverted(23, TOP)) << "no selection left";
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Parameter(3, 1), 0x0ABD);
}

TEST_F(PhraseViewTest, PlayMarkerAndQueueMarker) {
  FakePlayerState &player = h.Player();
  player.running = true;
  // Channel 1 plays another phrase; channels 2 and 5 this one.
  for (int c : {1, 2, 5}) player.playing[c] = true;
  context.playPhrase[1] = 0x09;
  context.phrasePlayRow[1] = 3;
  context.playPhrase[2] = PHRASE;
  context.phrasePlayRow[2] = 0;
  context.playPhrase[5] = PHRASE;
  context.phrasePlayRow[5] = 9;
  h.PlayerUpdate();
  EXPECT_EQ(Marker(0), ">") << "a marker on row 0 is shown" << h.Dump();
  EXPECT_EQ(Marker(9), " ") << "the first channel only";
  EXPECT_EQ(Marker(3), " ");

  context.phrasePlayRow[2] = 1;
  player.muted[2] = true;
  h.PlayerUpdate();
  EXPECT_EQ(Marker(0), " ");
  EXPECT_EQ(Marker(1), "-");

  // Live mode: channel 4 is queued at a song row that holds the current
  // chain; its text goes on row 0.
  player.sequencerMode = SM_LIVE;
  Grid(4, 0x21) = CHAIN;
  player.queueMode[4] = QM_CHAIN_START;
  player.queuedRow[4] = 0x21;
  player.live[4] = "*";
  h.PlayerUpdate();
  EXPECT_EQ(Marker(0), "*");
  EXPECT_EQ(Marker(1), "-");

  h.PlayerUpdate(PET_STOP);
  EXPECT_EQ(Marker(0), " ");
  EXPECT_EQ(Marker(1), " ");
}

// The clone of a MIDI instrument lands in the lowest sample instrument
// without a sample, whose object the bank deletes for one of the other
// kind. A channel that has just played that instrument must let go of it.
TEST_F(PhraseViewTest, CloningAnInstrumentAChannelPlayedLeavesNoDanglingReference) {
  TempDir dir;
  Path::SetAlias("project", dir.Path().c_str());
  SyncMaster::GetInstance()->SetTableRatio(1);
  MixerService *service = MixerService::GetInstance();
  service->SetRenderMode(MSM_FILE);
  service->SetOfflineThread(false);
  Player *player = Player::GetInstance();
  player->SetSequencerMode(SM_SONG);
  ASSERT_TRUE(player->Init(context.project, &context));

  Grid(0, 0) = CHAIN;
  ChainStep(CHAIN, 0) = PHRASE;
  Note(0) = 60;
  Instrument(0) = 0x00;
  Instrument(1) = 0x80;  // no note: nothing plays it
  player->OnStartButton(PM_SONG, false);
  for (int t = 0; t < 2; ++t) ASSERT_TRUE(service->RenderOfflineBuffer());
  I_Instrument *old = Bank().GetInstrument(0);
  PlayerMixer *mixer = PlayerMixer::GetInstance();
  ASSERT_EQ(mixer->GetInstrument(0), old) << "remembered, although it has no sample to sound";

  GoTo(1, 1);
  Clone();
  EXPECT_EQ(Cell(1, 1), "I00");
  EXPECT_NE(Bank().GetInstrument(0), old);
  EXPECT_EQ(Bank().GetInstrument(0)->GetType(), IT_MIDI);
  EXPECT_NE(mixer->GetInstrument(0), old);
  EXPECT_NE(mixer->GetPlayingInstrument(0), old);
  for (int t = 0; t < 100; ++t) ASSERT_TRUE(service->RenderOfflineBuffer());  // the sanitizer build checks

  player->Stop();
  player->Close();
}

}  // namespace
