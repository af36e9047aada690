#include "ui/NewProjectDialog.h"

#include <cstring>

namespace {

const char NAME_CHARACTERS[] = " -.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
const int NAME_CHARACTER_COUNT = static_cast<int>(sizeof(NAME_CHARACTERS) - 1);

const int NAME_ROW = 2;
const int NAME_COLUMN = 6;
const int BUTTON_ROW = 4;
const int OK_COLUMN = 5;
const int CANCEL_COLUMN = 9;

}  // namespace

const char *NewProjectDialog::NameCharacters() { return NAME_CHARACTERS; }

bool NewProjectDialog::IsNameCharacter(char c) { return c != '\0' && strchr(NAME_CHARACTERS, c) != nullptr; }

char NewProjectDialog::StepNameCharacter(char c, int steps) {
  const char *at = c != '\0' ? strchr(NAME_CHARACTERS, c) : nullptr;
  int index = at ? static_cast<int>(at - NAME_CHARACTERS) : 0;
  index = (index + steps) % NAME_CHARACTER_COUNT;
  if (index < 0) index += NAME_CHARACTER_COUNT;
  return NAME_CHARACTERS[index];
}

NewProjectDialog::NewProjectDialog(View &parent) : ModalView(parent), focus_(FOCUS_NAME), lastLetter_('A'), cursor_(0) {
  memset(name_, ' ', sizeof(name_));
}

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
  for (int i = 0; i < NAME_LENGTH; ++i) {
    char cell[2] = {name_[i], '\0'};
    DrawString(NAME_COLUMN + i, NAME_ROW, cell, TextStyle(focus_ == FOCUS_NAME && i == cursor_));
  }
  DrawString(OK_COLUMN, BUTTON_ROW, "Ok", TextStyle(focus_ == FOCUS_OK));
  DrawString(CANCEL_COLUMN, BUTTON_ROW, "Cancel", TextStyle(focus_ == FOCUS_CANCEL));
}

void NewProjectDialog::StepCharacter(int steps) {
  name_[cursor_] = StepNameCharacter(name_[cursor_], steps);
  lastLetter_ = name_[cursor_];
  isDirty_ = true;
}

void NewProjectDialog::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (!pressed || (mask & EPBM_B)) return;

  if (mask & EPBM_A) {
    if (mask == EPBM_A) {
      if (focus_ == FOCUS_OK) {
        EndModal(1);
      } else if (focus_ == FOCUS_CANCEL) {
        EndModal(0);
      } else if (name_[cursor_] == ' ') {
        name_[cursor_] = lastLetter_;
        isDirty_ = true;
      }
    }
    // The cursor keeps its place while a button has the focus, so the
    // character under it can still be stepped from there.
    if (mask & EPBM_UP) StepCharacter(1);
    if (mask & EPBM_DOWN) StepCharacter(-1);
    return;
  }
  if (mask & EPBM_R) return;

  switch (mask) {
    case EPBM_LEFT:
      if (focus_ == FOCUS_NAME) {
        if (cursor_ > 0) cursor_--;
      } else {
        focus_ = focus_ == FOCUS_OK ? FOCUS_CANCEL : FOCUS_OK;
      }
      isDirty_ = true;
      break;
    case EPBM_RIGHT:
      if (focus_ == FOCUS_NAME) {
        if (cursor_ < NAME_LENGTH - 1) cursor_++;
      } else {
        focus_ = focus_ == FOCUS_OK ? FOCUS_CANCEL : FOCUS_OK;
      }
      isDirty_ = true;
      break;
    case EPBM_UP:
    case EPBM_DOWN:
      focus_ = focus_ == FOCUS_NAME ? FOCUS_OK : FOCUS_NAME;
      isDirty_ = true;
      break;
    default:
      break;
  }
}
