// The instrument screen over a project loaded from a generated folder.
#include "foundation/Path.h"
#include "foundation/Variable.h"
#include "model/I_Instrument.h"
#include "model/InstrumentBank.h"
#include "model/Project.h"
#include "model/TableHolder.h"
#include "platform/HeadlessPlatform.h"
#include "samples/SamplePool.h"
#include "session/ProjectSession.h"
#include "session/ViewContext.h"
#include "support/ConfigOverride.h"
#include "support/TempDir.h"
#include "support/WavFixture.h"
#include "support/ui/WindowHarness.h"
#include "ui/ImportSampleDialog.h"
#include "ui/InstrumentView.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

const int TOP = 4;  // the anchor row: the form's first row

uint32_t Id(const char (&code)[5]) { return FourCC(code); }

class InstrumentViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallHeadlessPlatform();
    ImportSampleDialog::ResetLibrary();
    Path::SetAlias("root", root.Path().c_str());
    mkdir(root.File("lib").c_str(), 0700);
    config.Set("SAMPLELIB", root.File("lib"));
  }
  void TearDown() override { ProjectSession::ResetProcessState(); }

  // A project whose samples s0.wav, s1.wav ... hold 100, 150, ... frames;
  // instruments 00 .. samples-1 play them (the defaults of a project
  // without a save file). The instrument screen shows `instrument`.
  void Open(int samples, int instrument = 0) {
    std::string folder = root.File("zntr_p");
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/samples").c_str(), 0700);
    for (int i = 0; i < samples; ++i)
      ASSERT_TRUE(WavFixture()
                      .Samples16(WavFixture::Ramp16(100 + 50 * i, 1))
                      .WriteTo(root.File("zntr_p/samples/s" + std::to_string(i) + ".wav")));
    h.Window().LoadProject(Path(folder));
    while (h.Window().GetCurrentView()->GetModal()) h.Tap(BUTTON_A);
    Context().currentInstrument = instrument;
    h.Window().GetCurrentView()->SwitchView(VT_INSTRUMENT);
    view = dynamic_cast<InstrumentView *>(h.Window().GetCurrentView());
    ASSERT_NE(view, nullptr);
  }

  ViewContext &Context() { return *h.Window().GetViewContext(); }
  I_Instrument *Instrument(int index) { return Context().project->GetInstrumentBank()->GetInstrument(index); }
  Variable &Var(int index, const char (&code)[5]) { return *Instrument(index)->FindVariable(Id(code)); }
  // DOWN (or RIGHT within a row) until the field of `code` has the focus.
  void FocusOn(const char (&code)[5], int button = BUTTON_DOWN) {
    for (int i = 0; i < 30 && view->GetFocusedId() != Id(code); ++i) h.Tap(button);
    ASSERT_EQ(view->GetFocusedId(), Id(code)) << code;
  }
  // B + L, then A with L still held.
  void Clone() {
    h.Press(BUTTON_B);
    h.Press(BUTTON_L);
    h.Release(BUTTON_B);
    h.Tap(BUTTON_A);
    h.Release(BUTTON_L);
  }
  ModalView *Dialog() { return h.Window().GetCurrentView()->GetModal(); }

  TempDir root;
  ConfigOverride config;
  WindowHarness h;
  InstrumentView *view = nullptr;
};

TEST_F(InstrumentViewTest, TheSampleForm) {
  Open(2);
  EXPECT_EQ(h.Row(0), "Instrument 00");
  std::vector<std::string> expected = {
      "P G       sample: s0.wav",
      "SCPI",
      "  TT      volume: 128 [80]",
      "          pan: 7F",
      "          root note: C  3",
      "          detune: 7F",
      "",
      "          drive: FF",
      "          crush: 16",
      "          downsample: 0",
      "",
      "          flt cut/res: FF 00",
      "          type: 00",
      "          Mode: original",
      "",
      "          fb tune/mix: B0 00",
      "",
      "          interpolation: linear",
      "          loop mode: none",
      "",
      "          start: 0000000",
      "          loop start: 0000000",
      "          loop end: 0000064",
      "",
      "          automation: false",
      "          table: --",
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(h.Row(TOP + int(i)), expected[i]) << h.Dump();
  EXPECT_EQ(h.Slot(3, TOP + 1), CI_HILITE2) << "the map marks the instrument";
  EXPECT_TRUE(h.Inverted(10, TOP));
  EXPECT_FALSE(h.Inverted(10, TOP + 11)) << "labels never take the focus";
  // The filter pair shares a row: RIGHT moves between its two values.
  FocusOn("FCUT");
  h.Tap(BUTTON_RIGHT);
  EXPECT_EQ(view->GetFocusedId(), Id("FRES"));
}

TEST_F(InstrumentViewTest, BAndDirectionChangesTheInstrumentAndKeepsTheFocus) {
  Open(3);
  h.Chord(EPBM_B, BUTTON_LEFT);
  EXPECT_EQ(h.Row(0), "Instrument 8F");
  EXPECT_EQ(h.Row(TOP), "P G       channel: 16");
  EXPECT_EQ(h.Row(TOP + 1), "SCPI      volume: FF");
  EXPECT_EQ(h.Row(TOP + 2), "  TT      length: 00");
  EXPECT_EQ(h.Row(TOP + 4), "          automation: false");
  EXPECT_EQ(h.Row(TOP + 5), "          table: --");
  EXPECT_EQ(h.Row(TOP + 6), "");
  h.Chord(EPBM_B, BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0), "Instrument 00");
  EXPECT_EQ(h.Row(TOP), "P G       sample: s0.wav");

  FocusOn("CRSH");
  Var(1, "CRSH").SetInt(5);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  EXPECT_EQ(h.Row(0), "Instrument 01");
  EXPECT_EQ(view->GetFocusedId(), Id("CRSH"));
  EXPECT_EQ(h.Row(TOP + 8), "          crush: 5");
  EXPECT_TRUE(h.Inverted(10, TOP + 8));
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Var(1, "CRSH").GetInt(), 9);
  EXPECT_EQ(Var(0, "CRSH").GetInt(), 16);

  struct Case {
    int button, instrument;
  } cases[] = {{BUTTON_UP, 0x11}, {BUTTON_DOWN, 0x01}, {BUTTON_DOWN, 0x81}, {BUTTON_UP, 0x01}};
  for (const Case &c : cases) {
    h.Chord(EPBM_B, c.button);
    EXPECT_EQ(Context().currentInstrument, c.instrument) << c.button;
  }
}

TEST_F(InstrumentViewTest, TheTableFieldAllocatesClonesAndSwitchesOff) {
  Open(1);
  TableHolder *tables = TableHolder::GetInstance();
  FocusOn("TABL");
  Variable &table = Var(0, "TABL");
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(table.GetInt(), 0x10);
  EXPECT_EQ(h.Row(TOP + 25), "          table: 10");
  table.SetInt(0);
  h.Chord(EPBM_A, BUTTON_LEFT);
  EXPECT_EQ(table.GetInt(), -1);
  EXPECT_EQ(h.Row(TOP + 25), "          table: --");

  // A, A: a fresh table; the first A says what the second one will do.
  tables->SetUsed(0);
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Row(2), "NEW?");
  h.Tap(BUTTON_A);
  EXPECT_EQ(h.Row(2), "");
  EXPECT_EQ(table.GetInt(), 1);
  EXPECT_TRUE(tables->IsUsed(1));
  h.Tap(BUTTON_A);
  EXPECT_EQ(table.GetInt(), 1) << "a third A starts the gesture again";

  // B + L, A + L: a clone of it.
  tables->GetTable(1).param2[3] = 0x1234;
  h.Press(BUTTON_B);
  h.Press(BUTTON_L);
  h.Release(BUTTON_B);
  EXPECT_EQ(h.Row(2), "CLONE?");
  h.Tap(BUTTON_A);
  h.Release(BUTTON_L);
  EXPECT_EQ(h.Row(2), "");
  EXPECT_EQ(table.GetInt(), 2);
  EXPECT_EQ(tables->GetTable(2).param2[3], 0x1234);

  // R + DOWN opens it on the table screen reached from here.
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_EQ(Context().currentTable, 2);
  EXPECT_EQ(h.Window().GetCurrentView()->GetViewType(), VT_TABLE2);
  // An edit came first: the unsaved mark ends the row.
  EXPECT_EQ(h.Row(0), "Table 02                               *");
  h.Chord(EPBM_R, BUTTON_UP);
  ASSERT_EQ(h.Window().GetCurrentView(), view);
  EXPECT_EQ(view->GetFocusedId(), Id("TABL"));

  // B + A switches it off; R + DOWN then stays here.
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(table.GetInt(), -1);
  h.Chord(EPBM_R, BUTTON_DOWN);
  EXPECT_EQ(h.Window().GetCurrentView(), view);

  // No free table: nothing changes.
  for (int t = 0; t < TABLE_COUNT; ++t) tables->SetUsed(t);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  EXPECT_EQ(table.GetInt(), -1);
}

// Only the table field names a table: a volume of 0x40 is no table 0x40.
TEST_F(InstrumentViewTest, CloningFromAnotherFieldChangesNothing) {
  Open(1);
  FocusOn("VOLM");
  Var(0, "VOLM").SetInt(0x40);
  TableHolder::GetInstance()->GetTable(0x40).param1[0] = 7;
  Clone();
  EXPECT_EQ(Var(0, "VOLM").GetInt(), 0x40);
  for (int t = 0; t < TABLE_COUNT; ++t) EXPECT_FALSE(TableHolder::GetInstance()->IsUsed(t)) << t;
}

TEST_F(InstrumentViewTest, BAndAOnTheSampleFieldPurges) {
  Open(2);
  Var(0, "VOLM").SetInt(3);
  h.Chord(EPBM_B, BUTTON_A);
  EXPECT_EQ(Var(0, "SMPL").GetInt(), -1);
  EXPECT_EQ(Var(0, "VOLM").GetInt(), 128);
  EXPECT_EQ(h.Row(TOP + 2), "  TT      volume: 128 [80]");
  EXPECT_EQ(h.Row(TOP + 22), "          loop end: 0000000");
  EXPECT_EQ(Var(1, "SMPL").GetInt(), 1);
}

TEST_F(InstrumentViewTest, AAndAOnTheSampleFieldOpensTheImport) {
  Open(1);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Dialog(), nullptr);
  h.Tap(BUTTON_A);
  EXPECT_NE(dynamic_cast<ImportSampleDialog *>(Dialog()), nullptr);
  // "Exit" closes it; the form is back.
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(h.Row(TOP), "P G       sample: s0.wav");

  config.Set("SAMPLELIB", root.File("missing"));
  ImportSampleDialog::ResetLibrary();
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  MessageBox *box = dynamic_cast<MessageBox *>(Dialog());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetMessage(), "Can't access the samplelib");
  EXPECT_EQ(box->GetButtonCount(), 1);
  h.Tap(BUTTON_A);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Var(0, "SMPL").GetInt(), 0);
}

TEST_F(InstrumentViewTest, ImportingIntoTheInstrumentShowsTheNewSample) {
  ASSERT_TRUE(WavFixture().Samples16(WavFixture::Ramp16(300, 1)).WriteTo(root.File("lib/new.wav")));
  Open(1, 5);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_A);
  ASSERT_NE(Dialog(), nullptr);
  // The list holds "..", then "new.wav": DOWN, "Import", "Exit".
  h.Tap(BUTTON_DOWN);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_A);
  h.Tap(BUTTON_RIGHT);
  h.Tap(BUTTON_A);
  ASSERT_EQ(Dialog(), nullptr) << h.Dump();
  EXPECT_EQ(h.Row(TOP), "P G       sample: new.wav") << h.Dump();
  EXPECT_EQ(h.Row(TOP + 22), "          loop end: 000012C");
}

TEST_F(InstrumentViewTest, TheSampleSetsTheLimitsOfStartAndLoop) {
  Open(3);
  FocusOn("STRT");
  h.Chord(EPBM_A, BUTTON_LEFT);
  h.Chord(EPBM_A, BUTTON_LEFT);  // digit 2: 0x100 past the last frame 0x63
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Var(0, "STRT").GetInt(), 99);
  // A new sample: new limits, and the points start again.
  h.Tap(BUTTON_UP);
  h.Tap(BUTTON_UP);
  h.Tap(BUTTON_UP);
  h.Tap(BUTTON_UP);
  FocusOn("SMPL", BUTTON_UP);
  h.Chord(EPBM_A, BUTTON_RIGHT);
  h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(h.Row(TOP), "P G       sample: s2.wav");
  EXPECT_EQ(Var(0, "END_").GetInt(), 200);
  EXPECT_EQ(Var(0, "STRT").GetInt(), 0);
  FocusOn("LSTA");
  h.Chord(EPBM_A, BUTTON_LEFT);
  h.Chord(EPBM_A, BUTTON_LEFT);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Var(0, "LSTA").GetInt(), 199);
  EXPECT_EQ(h.Row(TOP + 21), "          loop start: 00000C7");

  // Without a sample the range is empty: the arrows store 0.
  h.Chord(EPBM_B, BUTTON_RIGHT);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  // An edit came first: the unsaved mark ends the row.
  EXPECT_EQ(h.Row(0), "Instrument 03                          *");
  Var(3, "LSTA").SetInt(5);
  EXPECT_EQ(view->GetFocusedId(), Id("LSTA"));
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Var(3, "LSTA").GetInt(), 0);
}

// Stepping past either end of the pool is no new sample: the points stay.
TEST_F(InstrumentViewTest, TheSameSampleAgainKeepsTheLoopPoints) {
  Open(2);
  Var(0, "LSTA").SetInt(10);
  Var(0, "END_").SetInt(20);
  h.Chord(EPBM_A, BUTTON_LEFT);
  h.Chord(EPBM_A, BUTTON_DOWN);
  EXPECT_EQ(Var(0, "SMPL").GetInt(), 0);
  EXPECT_EQ(Var(0, "LSTA").GetInt(), 10);
  EXPECT_EQ(Var(0, "END_").GetInt(), 20);
  Var(1, "LSTA").SetInt(30);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(Var(1, "SMPL").GetInt(), 1);
  EXPECT_EQ(Var(1, "LSTA").GetInt(), 30);
}

TEST_F(InstrumentViewTest, AnEmptyPoolLeavesTheSampleUnset) {
  Open(0);
  for (int button : {BUTTON_RIGHT, BUTTON_UP, BUTTON_LEFT, BUTTON_DOWN}) {
    h.Chord(EPBM_A, button);
    EXPECT_EQ(Var(0, "SMPL").GetInt(), -1) << button;
  }
  EXPECT_EQ(Var(0, "END_").GetInt(), 0);
  // The focus still moves, and the other fields still edit.
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(view->GetFocusedId(), Id("VOLM"));
  h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(Var(0, "VOLM").GetInt(), 129);
}

// A + RIGHT then A + DOWN with RIGHT still held: the sample changes twice
// in one event, each change rebuilding the form under the field that made
// it (clean under the address sanitizer).
TEST_F(InstrumentViewTest, TwoSampleChangesInOneEvent) {
  Open(3, 0);
  Var(0, "SMPL").SetInt(1);
  h.Press(BUTTON_A);
  h.Press(BUTTON_RIGHT);
  EXPECT_EQ(Var(0, "SMPL").GetInt(), 2);
  h.Press(BUTTON_DOWN);  // DOWN: -16 clamps to 0; then RIGHT: 1
  EXPECT_EQ(Var(0, "SMPL").GetInt(), 1);
  h.Release(BUTTON_DOWN);
  h.Release(BUTTON_RIGHT);
  h.Release(BUTTON_A);
  EXPECT_EQ(h.Row(TOP), "P G       sample: s1.wav");
  EXPECT_EQ(h.Row(TOP + 22), "          loop end: 0000096");
  EXPECT_EQ(view->GetFocusedId(), Id("SMPL"));
}

// A clone of a MIDI instrument into the free sample instrument shown here
// replaces the object: the form lets go of it and shows the new one.
TEST_F(InstrumentViewTest, TheShownInstrumentReplacedByAnotherKind) {
  Open(0);
  FocusOn("VOLM");
  ASSERT_EQ(Context().project->GetInstrumentBank()->Clone(0x80), 0);
  EXPECT_EQ(Instrument(0)->GetType(), IT_MIDI);
  h.Window().Redraw();
  EXPECT_EQ(h.Row(TOP), "P G       channel: 01");
  EXPECT_EQ(view->GetFocusedId(), Id("VOLM"));
  h.Chord(EPBM_A, BUTTON_DOWN);
  EXPECT_EQ(Var(0, "VOLM").GetInt(), 255 - 16);
}

TEST_F(InstrumentViewTest, RAndStart) {
  Open(1);
  h.Player().calls.clear();
  h.Tap(BUTTON_START);
  h.Chord(EPBM_R, BUTTON_START);
  EXPECT_EQ(h.Player().calls, (std::vector<std::string>{"OnStartButton(2,0)", "OnStartButton(2,1)"}));
  h.Chord(EPBM_R, BUTTON_LEFT);
  EXPECT_EQ(h.Window().GetCurrentView()->GetViewType(), VT_PHRASE);
}

}  // namespace
