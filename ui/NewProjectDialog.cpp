/*
 * Lets the user spell a project name one character at a time and confirm or cancel it. Focus is on
 * the name or on one of two buttons, and focus_ decides what A, LEFT and RIGHT do. Stepping goes
 * through StepNameCharacter, so the name only ever receives characters of the fixed set. Handlers
 * change the state and set isDirty_; EndModal hands over the result.
 */
#include "ui/NewProjectDialog.h"

#include "ui/KeyPage.h"

#include <cstring>

namespace {

const char NAME_CHARACTERS[] = " -.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
// Leaves out the terminator, which must never be stepped onto.
const int NAME_CHARACTER_COUNT = static_cast<int>(sizeof(NAME_CHARACTERS) - 1);

const int NAME_ROW = 2;
const int NAME_COLUMN = 6;
const int BUTTON_ROW = 4;
const int OK_COLUMN = 5;
const int CANCEL_COLUMN = 9;

}  // namespace

const char *NewProjectDialog::NameCharacters() { return NAME_CHARACTERS; }

// strchr also finds the terminator, so '\0' has to be ruled out first.
bool NewProjectDialog::IsNameCharacter(char c) { return c != '\0' && strchr(NAME_CHARACTERS, c) != nullptr; }

char NewProjectDialog::StepNameCharacter(char c, int steps) {
  const char *at = c != '\0' ? strchr(NAME_CHARACTERS, c) : nullptr;
  int index = at ? static_cast<int>(at - NAME_CHARACTERS) : 0;
  index = (index + steps) % NAME_CHARACTER_COUNT;
  // One step back from the blank at index 0 gives -1, which becomes the last index, so 'z'.
  if (index < 0) index += NAME_CHARACTER_COUNT;
  return NAME_CHARACTERS[index];
}

NewProjectDialog::NewProjectDialog(View &parent) : ModalView(parent), focus_(FOCUS_NAME), lastLetter_('A'), cursor_(0) {
  memset(name_, ' ', sizeof(name_));
}

// Returns to the constructor's state, so each call discards what was typed.
void NewProjectDialog::OnFocus() {
  focus_ = FOCUS_NAME;
  cursor_ = 0;
  memset(name_, ' ', sizeof(name_));
  lastLetter_ = 'A';
}

void NewProjectDialog::DrawView() {
  SetWindow(20, 5);
  SetColorIndex(CI_NORMAL);
  DrawString(1, NAME_ROW, "zntr_");
  // The prefix fills columns 1 to 5, so the name follows it directly. Cells are drawn singly
  // because name_ has no terminator and only the cursor's cell is inverted.
  for (int i = 0; i < NAME_LENGTH; ++i) {
    char cell[2] = {name_[i], '\0'};
    DrawString(NAME_COLUMN + i, NAME_ROW, cell, TextStyle(focus_ == FOCUS_NAME && i == cursor_));
  }
  DrawString(OK_COLUMN, BUTTON_ROW, "Ok", TextStyle(focus_ == FOCUS_OK));
  DrawString(CANCEL_COLUMN, BUTTON_ROW, "Cancel", TextStyle(focus_ == FOCUS_CANCEL));
}

void NewProjectDialog::StepCharacter(int steps) {
  name_[cursor_] = StepNameCharacter(name_[cursor_], steps);
  // Remembered so that A on a blank can repeat it.
  lastLetter_ = name_[cursor_];
  isDirty_ = true;
}

namespace {

enum NewProjectAction { NA_STEP = 1, NA_PRESS, NA_LEFT, NA_RIGHT, NA_FOCUS };

const KeyRow NEW_PROJECT_KEYS[] = {
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_A, EPBM_UP | EPBM_DOWN, 0, NA_STEP, 0, "A + UP/DOWN", "change the letter"},
    {EPBM_A, 0, ALL_BUTTONS & ~EPBM_A, NA_PRESS, 0, "A", "OK, Cancel, a letter"},
    {EPBM_A, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_R, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_LEFT, 0, ALL_BUTTONS & ~EPBM_LEFT, NA_LEFT, 0, "LEFT/RIGHT", "move"},
    {EPBM_RIGHT, 0, ALL_BUTTONS & ~EPBM_RIGHT, NA_RIGHT, 0, nullptr, nullptr},
    {EPBM_UP, 0, ALL_BUTTONS & ~EPBM_UP, NA_FOCUS, 0, "UP/DOWN", "name or buttons"},
    {EPBM_DOWN, 0, ALL_BUTTONS & ~EPBM_DOWN, NA_FOCUS, 0, nullptr, nullptr},
};

}  // namespace

const KeyTable &NewProjectDialog::Keys() {
  static const KeyTable table = KeyTable().Add(NEW_PROJECT_KEYS);
  return table;
}

void NewProjectDialog::DescribeKeys(KeyPage &page) {
  page.SetTitle("New project");
  page.Add(Keys());
}

void NewProjectDialog::ProcessButtonMask(unsigned short mask, bool pressed) {
  const KeyRow *row = pressed ? Keys().Find(mask) : nullptr;
  // A release and a mask without a row both end in the default case.
  switch (row ? row->action : KA_NOTHING) {
    case NA_STEP:
      // The cursor keeps its place while a button has the focus, so the
      // character under it can still be stepped from there.
      if (mask & EPBM_UP) StepCharacter(1);
      if (mask & EPBM_DOWN) StepCharacter(-1);
      break;
    case NA_PRESS:
      if (focus_ == FOCUS_OK) {
        EndModal(1);
      } else if (focus_ == FOCUS_CANCEL) {
        EndModal(0);
      } else if (name_[cursor_] == ' ') {
        name_[cursor_] = lastLetter_;
        isDirty_ = true;
      }
      break;
    case NA_LEFT:
      if (focus_ == FOCUS_NAME) {
        if (cursor_ > 0) cursor_--;
      } else {
        // With just two buttons, LEFT and RIGHT both mean the other one.
        focus_ = focus_ == FOCUS_OK ? FOCUS_CANCEL : FOCUS_OK;
      }
      isDirty_ = true;
      break;
    case NA_RIGHT:
      if (focus_ == FOCUS_NAME) {
        // Stops at 11, so the extra position 12 is never edited and stays blank.
        if (cursor_ < NAME_LENGTH - 1) cursor_++;
      } else {
        focus_ = focus_ == FOCUS_OK ? FOCUS_CANCEL : FOCUS_OK;
      }
      isDirty_ = true;
      break;
    case NA_FOCUS:
      // UP and DOWN do the same. Leaving the name always lands on Ok, even if Cancel had the focus
      // before; cursor_ is kept.
      focus_ = focus_ == FOCUS_NAME ? FOCUS_OK : FOCUS_NAME;
      isDirty_ = true;
      break;
    default:
      break;
  }
}
