/*
 * Drives form fields with simulated button presses and checks what they store, draw and report. A
 * field is inserted into a form, the form's button handling passes a chord to the focused field,
 * and the test reads back the variable, the screen rows or the ids an observer collected.
 * Variables are mostly locals of a test while the shared form belongs to the fixture, so a field
 * that watches its variable has to be emptied out of the form before the test ends.
 */
#include "foundation/Variable.h"
#include "foundation/WatchedVariable.h"
#include "model/Project.h"
#include "support/FakeSystem.h"
#include "support/ui/WindowHarness.h"
#include "ui/FieldView.h"
#include "ui/UIActionField.h"
#include "ui/UIBigHexVarField.h"
#include "ui/UIController.h"
#include "ui/UIIntVarField.h"
#include "ui/UIIntVarOffField.h"
#include "ui/UINoteVarField.h"
#include "ui/UIStaticField.h"
#include "ui/UITempoField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A form of fields with the shared focus grammar, driven on presses.
class FormView : public FieldView {
public:
  explicit FormView(AppWindow &window) : FieldView(window, nullptr) {}
  void DrawView() override {
    // Without the clear, a shorter text would leave the end of a longer one behind: "val: 1 [01]"
    // drawn over "val: 10 [0a]" would end in "]]".
    ClearTextBuffer();
    DrawFields();
  }
  void OnPlayerUpdate(PlayerEventKind, unsigned int) override {}
  void OnFocus() override {}
  // The mask holds all the buttons that are down, not just the newest, so a direction still held
  // steps again when another button is pressed.
  void ProcessButtonMask(unsigned short mask, bool pressed) override {
    if (pressed) ProcessFieldButtons(mask);
  }
  template <class T>
  T *Add(T *field) {
    Insert(field);
    return field;
  }
};

// Records the ids a field notifies.
class IdObserver : public I_Observer {
public:
  void Update(Observable &, void *data) override { ids.push_back(*static_cast<uint32_t *>(data)); }
  std::vector<uint32_t> ids;
};

struct FieldFixture : public ::testing::Test {
  // The order of these two members matters: the form takes its window from the harness when it is
  // built, and is destroyed before it.
  WindowHarness h;
  FormView form{h.Window()};
  void SetUp() override { h.Show(form); }
};

// The offset of 1 is added for drawing only, so a stored 5 shows as 6. UP from 16 would give 26
// and stops at 20; DOWN from 9 would give -1 and stops at 0.
TEST_F(FieldFixture, IntFieldStepsAndClampsAndDrawsWithTheOffset) {
  Variable v("v", 0, 5);
  form.Add(new UIIntVarField(CellPoint(10, 4), v, "val: %d [%2.2x]", 0, 20, 1, 10, 1));
  h.Show(form);
  EXPECT_EQ(h.Row(4), "          val: 6 [06]");
  EXPECT_EQ(h.Attributes(4).substr(10, 11), "ddddddddddd");  // focused: slot 3, inverted
  struct Step {
    int button;
    int expected;
  } steps[] = {{BUTTON_RIGHT, 6}, {BUTTON_UP, 16},  {BUTTON_UP, 20}, {BUTTON_LEFT, 19},
               {BUTTON_DOWN, 9},  {BUTTON_DOWN, 0}, {BUTTON_DOWN, 0}};
  for (const Step &s : steps) {
    h.Chord(EPBM_A, s.button);
    EXPECT_EQ(v.GetInt(), s.expected) << "button " << s.button;
  }
  EXPECT_EQ(h.Row(4), "          val: 1 [01]");
}

// With a maximum of -1 below the minimum of 0, the minimum has to win: limiting 8 to the maximum
// alone would store -1.
TEST_F(FieldFixture, AnEmptyRangeStoresTheMinimum) {
  Variable v("v", 0, 7);
  form.Add(new UIIntVarField(CellPoint(0, 0), v, "%d", 0, -1, 1, 16));
  h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(v.GetInt(), 0);
}

// Booleans and lists supply their own text for %s. For a float or a string the marker replaces the
// whole text, prefix included.
TEST_F(FieldFixture, IntFieldDrawsTheTextOfOtherVariableTypes) {
  static const char *const LIST[] = {"one", "two"};
  Variable boolean("b", 0, true);
  Variable list("l", 0, LIST, 2, 1);
  Variable real("f", 0, 1.5f);
  Variable text("s", 0, "text");
  form.Add(new UIIntVarField(CellPoint(0, 1), boolean, "b:%s", 0, 1, 1, 1));
  form.Add(new UIIntVarField(CellPoint(0, 2), list, "l:%s", 0, 1, 1, 1));
  form.Add(new UIIntVarField(CellPoint(0, 3), real, "f:%d", 0, 1, 1, 1));
  form.Add(new UIIntVarField(CellPoint(0, 4), text, "s:%d", 0, 1, 1, 1));
  h.Show(form);
  EXPECT_EQ(h.Row(1), "b:true");
  EXPECT_EQ(h.Row(2), "l:two");
  EXPECT_EQ(h.Row(3), "++wtf++");
  EXPECT_EQ(h.Row(4), "++wtf++");
  EXPECT_EQ(h.Attributes(2).substr(0, 3), "111");  // unfocused
}

// Off is stored as -1, one below the minimum, and only the number turns into dashes. UP from off
// counts from the minimum, giving 0x10 and not the 0x0F of a plain addition. DOWN from 5 passes
// the minimum and lands on off, not on 0.
TEST_F(FieldFixture, OffFieldSwitchesOffBelowTheMinimum) {
  Variable v("v", 0, 0);
  form.Add(new UIIntVarOffField(CellPoint(0, 0), v, "len %2.2X!", 0, 0x20, 1, 0x10));
  struct Step {
    int start;
    int button;
    int expected;
    const char *shown;
  } steps[] = {
      {0, BUTTON_LEFT, -1, "len --!"},    {-1, BUTTON_RIGHT, 0, "len 00!"},      {-1, BUTTON_UP, 0x10, "len 10!"},
      {-1, BUTTON_LEFT, -1, "len --!"},   {-1, BUTTON_DOWN, -1, "len --!"},      {5, BUTTON_DOWN, -1, "len --!"},
      {0x1F, BUTTON_UP, 0x20, "len 20!"}, {0x1F, BUTTON_RIGHT, 0x20, "len 20!"},
  };
  for (const Step &s : steps) {
    v.SetInt(s.start);
    h.Chord(EPBM_A, s.button);
    EXPECT_EQ(v.GetInt(), s.expected) << "from " << s.start << " button " << s.button;
    EXPECT_EQ(h.Row(0), s.shown) << "from " << s.start << " button " << s.button;
  }
}

// The octave is value / 12 - 2 and the remainder picks the name: 35 is 2 * 12 + 11, so B in octave
// 0. The sharp and the minus sign each have a fixed place, filled with a space when absent.
TEST(NoteField, NamesSignAndOctave) {
  struct Case {
    int value;
    const char *text;
  } cases[] = {{0, "C -2"}, {60, "C  3"}, {127, "G  8"}, {13, "C#-1"}, {35, "B  0"}};
  for (const Case &c : cases) EXPECT_EQ(UINoteVarField::NoteText(c.value), c.text) << c.value;
}

TEST_F(FieldFixture, NoteFieldDrawsThroughItsFormat) {
  Variable v("v", 0, 60);
  form.Add(new UINoteVarField(CellPoint(2, 3), v, "root %s", 0, 127, 1, 12));
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(v.GetInt(), 72);
  EXPECT_EQ(h.Row(3), "  root C  4");
}

// The digit under the cursor sets the step: digit 3 is worth 0x1000, so DOWN from 0x500 falls
// below zero and stops at 0. With wrapping, 0xF5 + 0x10 is 0x105, which comes back as 0x05.
TEST_F(FieldFixture, BigHexFieldStepsTheDigitUnderTheCursor) {
  struct Case {
    int digits, min, max;
    bool wrap;
    int cursor, start, button, expected;
  } cases[] = {
      {7, 0, 0xFFFFFFF, false, 6, 0xF000000, BUTTON_UP, 0xFFFFFFF},
      {7, 0, 0xFFFFFFF, false, 0, 0x0000005, BUTTON_DOWN, 0x0000004},
      {7, 0, 0xFFFFFFF, false, 3, 0x0000500, BUTTON_DOWN, 0},
      {2, 0, 0xFF, true, 1, 0xF5, BUTTON_UP, 0x05},
      {2, 0, 0xFF, true, 1, 0x05, BUTTON_DOWN, 0xF5},
      // A digit wider than the whole range stays inside it.
      {2, 0, 0x0A, true, 1, 0x05, BUTTON_UP, 0x0A},
      {2, 0, 0x0A, true, 1, 0x05, BUTTON_DOWN, 0x00},
  };
  for (const Case &c : cases) {
    Variable v("v", 0, c.start);
    FormView local(h.Window());
    UIBigHexVarField *field =
        local.Add(new UIBigHexVarField(CellPoint(0, 0), v, c.digits, "%7.7X", c.min, c.max, 16, c.wrap));
    // Digits are counted from the right, so cursor 0 is the lowest one.
    field->SetCursor(c.cursor);
    h.Show(local);
    h.Chord(EPBM_A, c.button);
    EXPECT_EQ(v.GetInt(), c.expected) << std::hex << "from " << c.start << " digit " << c.cursor;
    h.Show(form);  // before the local form goes
  }
}

TEST_F(FieldFixture, BigHexFieldMovesTheCursorAndMarksItsDigit) {
  Variable v("v", 0, 0x1234);
  UIBigHexVarField *field = form.Add(new UIBigHexVarField(CellPoint(5, 6), v, 4, "at %4.4X", 0, 0xFFFF, 16));
  h.Show(form);
  EXPECT_EQ(h.Row(6), "     at 1234");
  EXPECT_EQ(h.Attributes(6).substr(5, 7), "ddddddb");  // the cursor digit in the foreground
  // One LEFT more than needed and another: the cursor stops at digit 3 of four, where wrapping
  // would have left it at 1.
  for (int i = 0; i < 5; ++i) h.Chord(EPBM_A, BUTTON_LEFT);
  EXPECT_EQ(field->GetCursor(), 3);
  EXPECT_EQ(h.Attributes(6).substr(5, 7), "dddbddd");
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(v.GetInt(), 0x2234);
  h.Chord(EPBM_A, BUTTON_RIGHT);
  EXPECT_EQ(field->GetCursor(), 2);
}

TEST_F(FieldFixture, FocusMovesBetweenRowsAndColumnsAndWraps) {
  Variable a("a", 0, 0), b("b", 0, 0), c("c", 0, 0), d("d", 0, 0);
  form.Add(new UIIntVarField(CellPoint(10, 4), a, "a", 0, 9, 1, 1));
  form.Add(new UIIntVarField(CellPoint(10, 5), b, "b", 0, 9, 1, 1));
  form.Add(new UIStaticField(CellPoint(10, 6), "label"));
  form.Add(new UIIntVarField(CellPoint(10, 7), c, "c", 0, 9, 1, 1));
  form.Add(new UIIntVarField(CellPoint(20, 7), d, "d", 0, 9, 1, 1));
  h.Show(form);
  EXPECT_EQ(form.GetFocusIndex(), 0);
  struct Move {
    int button;
    int expectedIndex;
  } moves[] = {{BUTTON_UP, 3},    {BUTTON_DOWN, 0}, {BUTTON_DOWN, 1}, {BUTTON_DOWN, 3}, {BUTTON_RIGHT, 4},
               {BUTTON_RIGHT, 3}, {BUTTON_LEFT, 4}, {BUTTON_DOWN, 0}, {BUTTON_LEFT, 0}};
  // The indexes count the label too, which is why DOWN goes from 1 to 3. LEFT and RIGHT wrap
  // within the row of fields 3 and 4. DOWN from field 4 wraps to the top row although no field
  // there shares its column, and LEFT in a row with one field stays put.
  for (const Move &m : moves) {
    h.Tap(m.button);
    EXPECT_EQ(form.GetFocusIndex(), m.expectedIndex) << "button " << m.button;
  }
  EXPECT_EQ(h.Attributes(6).substr(10, 5), "11111");  // the label is never focused
  // No move while a shoulder is held.
  h.Chord(EPBM_L, BUTTON_DOWN);
  EXPECT_EQ(form.GetFocusIndex(), 0);
}

TEST_F(FieldFixture, AWithTwoDirectionsStepsBothInOneEvent) {
  Variable v("v", 0, 0);
  form.Add(new UIIntVarField(CellPoint(0, 0), v, "%d", 0, 100, 1, 10));
  h.Press(BUTTON_A);
  h.Press(BUTTON_DOWN);
  h.Press(BUTTON_RIGHT);  // mask A + DOWN + RIGHT: -10, clamped to 0, then +1
  // The result depends on the vertical step coming first. The other order would give 0 + 1 - 10,
  // clamped to 0.
  EXPECT_EQ(v.GetInt(), 1);
}

TEST_F(FieldFixture, ActionFieldNotifiesItsIdOnAAlone) {
  IdObserver observer;
  UIActionField *action = form.Add(new UIActionField("Save Song", 0x53415645, CellPoint(10, 8)));
  action->AddObserver(observer);
  h.Show(form);
  EXPECT_EQ(h.Row(8), "          Save Song");
  // A pressed on its own clicks; A + UP then steps, and does not click.
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(observer.ids.size(), 1u);
  h.Tap(BUTTON_A);
  EXPECT_EQ(observer.ids, (std::vector<uint32_t>{0x53415645, 0x53415645}));
}

TEST_F(FieldFixture, TempoFieldTellsWhenItsVariableChanges) {
  WatchedVariable tempo("tempo", 0, 120);
  IdObserver observer;
  UITempoField *field =
      form.Add(new UITempoField(0x54454D50, CellPoint(10, 4), tempo, "tempo: %d [%2.2x]  ", 60, 400, 1, 10));
  field->AddObserver(observer);
  h.Show(form);
  EXPECT_EQ(h.Row(4), "          tempo: 120 [78]");
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(tempo.GetInt(), 130);
  tempo.SetInt(395);
  h.Chord(EPBM_A, BUTTON_UP);
  EXPECT_EQ(tempo.GetInt(), 400);
  // Three changes, three notifications: the step to 130, the direct SetInt, and the step from 395
  // that is cut to 400. The second one involves no button, so it comes from watching the variable.
  EXPECT_EQ(observer.ids.size(), 3u);
  // Without a project, B taps and nudges nothing.
  h.Tap(BUTTON_B);
  h.Chord(EPBM_B, BUTTON_LEFT);
  EXPECT_EQ(tempo.GetInt(), 400);
  form.Empty();  // the field stops watching before the variable goes
}

TEST_F(FieldFixture, TempoFieldNudgesAndTapsTheOpenProject) {
  Project project;
  UIController::GetInstance()->Init(&project, nullptr);
  WatchedVariable *tempo = static_cast<WatchedVariable *>(project.FindVariable("tempo"));
  ASSERT_NE(tempo, nullptr);
  int stored = tempo->GetInt();
  form.Add(new UITempoField(0x54454D50, CellPoint(10, 4), *tempo, "tempo: %d", 60, 400, 1, 10));
  // The clock stands still while the nudges are made: the B that each
  // chord starts with is a tap too, and taps in one millisecond set
  // nothing, however slowly the machine runs the test.
  FakeSystem clock;
  h.Chord(EPBM_B, BUTTON_LEFT);
  // A nudge shifts the tempo the project reports by 3 and leaves the stored variable as it was.
  // One nudge down and two up therefore end at stored + 3.
  EXPECT_EQ(project.GetTempo(), stored - 3);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  h.Chord(EPBM_B, BUTTON_RIGHT);
  EXPECT_EQ(project.GetTempo(), stored + 3);
  EXPECT_EQ(tempo->GetInt(), stored);
  // B alone taps: a tap half a second after the last sets 120.
  clock.clock = 500;
  h.Tap(BUTTON_B);
  EXPECT_EQ(tempo->GetInt(), 120);
  // The fixture's form outlives the local project, so the field must go first; the reset then
  // detaches the shared controller from that project.
  form.Empty();
  UIController::GetInstance()->Reset();
}

// A form rebuilt whenever its one variable is stepped, as a form is that
// follows what its fields edit: the old fields go only after the event.
class RebuildingForm : public FormView {
public:
  // The member initializers have run by the time the body starts, so the first field gets
  // generation 0 and the counter stands at 1 afterwards.
  explicit RebuildingForm(AppWindow &window) : FormView(window), value("v", 0, 50) { RebuildView(); }
  // The fields refer to value, a member of this class that is destroyed before the base class is,
  // so they are removed here.
  ~RebuildingForm() override { Empty(); }

  class StepField : public UIIntVarField {
  public:
    StepField(RebuildingForm &form, int generation)
        : UIIntVarField(CellPoint(10, 4), form.value, "%d", 0, 100, 1, 10), form_(form), generation_(generation) {}
    // The request only marks the form. Rebuilding at once would remove this field while its own
    // method is still running.
    void ProcessArrow(unsigned short direction) override {
      UIIntVarField::ProcessArrow(direction);
      form_.steppedBy.push_back(generation_);
      form_.RequestRebuild();
    }

  private:
    RebuildingForm &form_;
    int generation_;
  };

  void RebuildView() override {
    // Focus is dropped before the fields are removed, so that it is not left on one that is gone.
    SetFocus(static_cast<UIField *>(nullptr));
    Empty();
    Insert(new StepField(*this, generation++));
  }

  Variable value;
  int generation = 0;
  std::vector<int> steppedBy;
};

TEST_F(FieldFixture, ARebuildWaitsUntilTheButtonIsHandled) {
  RebuildingForm rebuilding(h.Window());
  h.Show(rebuilding);
  // A + DOWN + UP: both steps go to the field that took the first one.
  h.Press(BUTTON_A);
  h.Press(BUTTON_DOWN);
  h.Press(BUTTON_UP);
  EXPECT_EQ(rebuilding.value.GetInt(), 40);  // -10, then -10 and +10
  // Field 0 takes the first press and is replaced after it. The next press steps field 1 twice,
  // since DOWN is still held, and its two requests lead to a single rebuild, which brings the
  // counter to 3.
  EXPECT_EQ(rebuilding.steppedBy, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(rebuilding.generation, 3);
  EXPECT_FALSE(rebuilding.IsRebuildPending());

  // Asked for outside a button, it happens before the next draw.
  rebuilding.RequestRebuild();
  EXPECT_EQ(rebuilding.generation, 3);
  rebuilding.value.SetInt(7);
  h.Show(rebuilding);
  EXPECT_EQ(rebuilding.generation, 4);
  EXPECT_EQ(h.Row(4), "          7");
}

TEST_F(FieldFixture, AFormWithoutFieldsIgnoresButtons) {
  h.Chord(EPBM_A, BUTTON_UP);
  h.Tap(BUTTON_DOWN);
  EXPECT_EQ(form.GetFocusIndex(), -1);
}

}  // namespace
