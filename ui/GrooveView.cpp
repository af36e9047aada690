/*
 * Shows the steps of the current groove as a column of numbers and edits them in place. A press is
 * looked up in the key table, whose argument carries the amount or direction, and the result is
 * written straight into the groove that Steps points to. Player updates draw between full redraws
 * and move a marker beside the steps. markerRow_ links the two: it remembers which row holds the
 * marker, so that an update can erase it.
 */
#include "ui/GrooveView.h"

#include "model/Groove.h"
#include "session/ViewContext.h"
#include "ui/KeyPage.h"
#include "ui/PlayerState.h"

#include <cstdio>

namespace {

const int STEP_NUMBER_COLUMN = 7;
const int MARKER_COLUMN = 9;
const int STEP_COLUMN = 10;
const int LAST_STEP = STEPS_PER_GROOVE - 1;
// The bounds ChangeStep keeps a step within. An empty step is marked by GROOVE_EMPTY instead.
const int SHORTEST = 1;
const int LONGEST = 15;

enum GrooveAction {
  GA_OTHER_GROOVE = 1,
  GA_CLEAR_STEP,
  GA_CHANGE_STEP,
  GA_FILL_STEP,
  GA_A_OTHER,
  GA_PHRASE_VIEW,
  GA_START,
  GA_MOVE
};

// The rows for B with another button stand before the one for B alone, which swallows what is
// left; R works the same way. The groove number is shown in hex, so 16 changes its upper digit and
// 1 its lower.
const KeyRow GROOVE_KEYS[] = {
    {EPBM_B | EPBM_LEFT, 0, 0, GA_OTHER_GROOVE, -1, "B + arrow", "another groove"},
    {EPBM_B | EPBM_RIGHT, 0, 0, GA_OTHER_GROOVE, 1, nullptr, nullptr},
    {EPBM_B | EPBM_DOWN, 0, 0, GA_OTHER_GROOVE, -16, nullptr, nullptr},
    {EPBM_B | EPBM_UP, 0, 0, GA_OTHER_GROOVE, 16, nullptr, nullptr},
    {EPBM_B | EPBM_A, 0, 0, GA_CLEAR_STEP, 0, "B + A", "clear the step"},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_A, EPBM_LEFT | EPBM_DOWN, 0, GA_CHANGE_STEP, -1, "A + arrow", "change the step"},
    {EPBM_A, EPBM_RIGHT | EPBM_UP, 0, GA_CHANGE_STEP, 1, nullptr, nullptr},
    {EPBM_A, 0, ALL_BUTTONS & ~EPBM_A, GA_FILL_STEP, 0, "A", "fill an empty step"},
    {EPBM_A, 0, 0, GA_A_OTHER, 0, nullptr, nullptr},
    {EPBM_R | EPBM_DOWN, 0, 0, GA_PHRASE_VIEW, 0, "R + DOWN", "phrase screen"},
    {EPBM_R | EPBM_START, 0, 0, GA_START, 1, "R + START", "play the song"},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_L, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_DOWN, 0, 0, GA_MOVE, 1, "UP/DOWN", "move"},
    {EPBM_UP, 0, 0, GA_MOVE, -1, nullptr, nullptr},
    {EPBM_START, 0, 0, GA_START, 0, "START", "play the phrase"},
};

}  // namespace

GrooveView::GrooveView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), row_(0), markerRow_(-1) {
  keys_.Add(GROOVE_KEYS);
}

// A missing view context or a number out of range gives groove 0, so the result can index the
// bank. The stored number stays as it is until another groove is chosen.
int GrooveView::CurrentGroove() {
  int groove = viewContext_ ? viewContext_->currentGroove : 0;
  return groove < 0 || groove >= GROOVE_COUNT ? 0 : groove;
}

// Points at the groove's own steps, so a write through it is the edit itself. It is fetched anew
// for each use because the current groove can change.
unsigned char *GrooveView::Steps() { return Groove::GetInstance()->GetGroove(CurrentGroove()); }

void GrooveView::DrawView() {
  ClearTextBuffer();
  // Clearing the buffer wiped the marker too. It comes back with the next player update.
  markerRow_ = -1;
  CellPoint anchor = GetAnchor();
  CellPoint title = GetTitlePosition();
  char text[16];

  SetColorIndex(CI_NORMAL);
  snprintf(text, sizeof(text), "Groove: %2.2x", CurrentGroove());
  DrawString(title.x, title.y, text);

  DrawRowNumbers(STEP_NUMBER_COLUMN, 0, STEPS_PER_GROOVE);

  SetColorIndex(CI_NORMAL);
  const unsigned char *steps = Steps();
  for (int row = 0; row < STEPS_PER_GROOVE; ++row) {
    if (steps[row] == GROOVE_EMPTY)
      snprintf(text, sizeof(text), "--");
    else
      snprintf(text, sizeof(text), "%2.2X", steps[row]);
    TextStyle style;
    style.invert = row == row_;
    DrawString(STEP_COLUMN, anchor.y + row, text, style);
  }

  DrawMap();
  DrawPlayerInfo();
}

void GrooveView::OnPlayerUpdate(PlayerEventKind kind, unsigned int) {
  CellPoint anchor = GetAnchor();
  SetColorIndex(CI_NORMAL);
  // The old marker goes first, whatever the event, so a stop or a change to another groove leaves
  // none behind.
  if (markerRow_ >= 0) DrawString(MARKER_COLUMN, anchor.y + markerRow_, " ");
  markerRow_ = -1;
  if (kind != PET_STOP) {
    int groove = 0, step = 0;
    I_PlayerState::Current().GetGroovePosition(viewContext_ ? viewContext_->songColumn : 0, groove, step);
    // The position is that of the current song channel; it gets a marker only if that channel is
    // in the groove shown. The step check keeps the marker within the rows.
    if (groove == CurrentGroove() && step >= 0 && step <= LAST_STEP) {
      DrawString(MARKER_COLUMN, anchor.y + step, ">");
      markerRow_ = step;
    }
  }
  DrawPlayerInfo();
}

void GrooveView::ChangeStep(int delta) {
  unsigned char &step = Steps()[row_];
  // An empty step becomes 15 in either direction. Otherwise 6 and -1 give 5, while 15 and +1 give
  // 16, cut back to 15. The sum is an int, so going below zero cannot wrap round before the lower
  // bound is applied.
  int value = step == GROOVE_EMPTY ? LONGEST : step + delta;
  if (value < SHORTEST) value = SHORTEST;
  if (value > LONGEST) value = LONGEST;
  step = static_cast<unsigned char>(value);
}

void GrooveView::DescribeKeys(KeyPage &page) {
  page.SetTitle("Groove");
  page.Add(keys_);
}

void GrooveView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || !viewContext_) return;
  const KeyRow *row = keys_.Find(mask);
  if (!row) return;
  switch (row->action) {
    case GA_OTHER_GROOVE:
      // GROOVE_COUNT is added because % keeps the sign of a negative number: from groove 0, LEFT
      // gives GROOVE_COUNT - 1, the last one.
      viewContext_->currentGroove = (CurrentGroove() + row->argument + GROOVE_COUNT) % GROOVE_COUNT;
      SetDirty(true);
      break;
    case GA_CLEAR_STEP:
      Steps()[row_] = GROOVE_EMPTY;
      SetDirty(true);
      break;
    case GA_CHANGE_STEP:
      ChangeStep(row->argument);
      SetDirty(true);
      break;
    case GA_FILL_STEP:
      // A step that already has a value keeps it.
      if (Steps()[row_] == GROOVE_EMPTY) Steps()[row_] = SHORTEST;
      SetDirty(true);
      break;
    case GA_A_OTHER:
      SetDirty(true);
      break;
    case GA_PHRASE_VIEW:
      SwitchView(VT_PHRASE);
      break;
    case GA_START:
      PressStart(PM_PHRASE, row->argument != 0);
      break;
    case GA_MOVE:
      // Wraps at both ends: UP from row 0 gives LAST_STEP, and DOWN from there gives 0.
      row_ = (row_ + row->argument + STEPS_PER_GROOVE) % STEPS_PER_GROOVE;
      SetDirty(true);
      break;
    default:
      break;
  }
}
