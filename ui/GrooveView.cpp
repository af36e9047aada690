#include "ui/GrooveView.h"

#include "model/Groove.h"
#include "session/ViewContext.h"
#include "ui/PlayerState.h"

#include <cstdio>

namespace {

const int STEP_NUMBER_COLUMN = 7;
const int MARKER_COLUMN = 9;
const int STEP_COLUMN = 10;
const int LAST_STEP = STEPS_PER_GROOVE - 1;
const int SHORTEST = 1;
const int LONGEST = 15;

}  // namespace

GrooveView::GrooveView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), row_(0), markerRow_(-1) {}

int GrooveView::CurrentGroove() {
  int groove = viewContext_ ? viewContext_->currentGroove : 0;
  return groove < 0 || groove >= GROOVE_COUNT ? 0 : groove;
}

unsigned char *GrooveView::Steps() { return Groove::GetInstance()->GetGroove(CurrentGroove()); }

void GrooveView::DrawView() {
  ClearTextBuffer();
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
  if (markerRow_ >= 0) DrawString(MARKER_COLUMN, anchor.y + markerRow_, " ");
  markerRow_ = -1;
  if (kind != PET_STOP) {
    int groove = 0, step = 0;
    I_PlayerState::Current().GetGroovePosition(viewContext_ ? viewContext_->songColumn : 0, groove, step);
    if (groove == CurrentGroove() && step >= 0 && step <= LAST_STEP) {
      DrawString(MARKER_COLUMN, anchor.y + step, ">");
      markerRow_ = step;
    }
  }
  DrawPlayerInfo();
}

void GrooveView::ChangeStep(int delta) {
  unsigned char &step = Steps()[row_];
  int value = step == GROOVE_EMPTY ? LONGEST : step + delta;
  if (value < SHORTEST) value = SHORTEST;
  if (value > LONGEST) value = LONGEST;
  step = static_cast<unsigned char>(value);
}

void GrooveView::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || !viewContext_) return;
  if (mask & EPBM_B) {
    int delta = 0;
    if (mask & EPBM_LEFT)
      delta = -1;
    else if (mask & EPBM_RIGHT)
      delta = 1;
    else if (mask & EPBM_DOWN)
      delta = -16;
    else if (mask & EPBM_UP)
      delta = 16;
    if (delta != 0) {
      viewContext_->currentGroove = (CurrentGroove() + delta + GROOVE_COUNT) % GROOVE_COUNT;
      SetDirty(true);
    } else if (mask & EPBM_A) {
      Steps()[row_] = GROOVE_EMPTY;
      SetDirty(true);
    }
    return;
  }
  if (mask & EPBM_A) {
    if (mask & (EPBM_LEFT | EPBM_DOWN))
      ChangeStep(-1);
    else if (mask & (EPBM_RIGHT | EPBM_UP))
      ChangeStep(1);
    else if (mask == EPBM_A && Steps()[row_] == GROOVE_EMPTY)
      Steps()[row_] = SHORTEST;
    SetDirty(true);
    return;
  }
  if (mask & EPBM_R) {
    if (mask & EPBM_DOWN) {
      SwitchView(VT_PHRASE);
    } else if (mask & EPBM_START) {
      PressStart(PM_PHRASE, true);
    }
    return;
  }
  if (mask & EPBM_L) return;
  if (mask & EPBM_DOWN) {
    row_ = (row_ + 1) % STEPS_PER_GROOVE;
    SetDirty(true);
  } else if (mask & EPBM_UP) {
    row_ = (row_ + STEPS_PER_GROOVE - 1) % STEPS_PER_GROOVE;
    SetDirty(true);
  } else if (mask & EPBM_START) {
    PressStart(PM_PHRASE, false);
  }
}
