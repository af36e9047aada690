#include "ui/MessageBox.h"

#include <cstring>

namespace {

const char *const BUTTON_LABELS[] = {"Ok", "Yes", "Cancel", "No"};
const int BUTTON_CELLS = 6;  // the room one button takes in the width

}  // namespace

const char *MessageBox::ButtonLabel(int id) {
  if (id < 0 || id > MBL_NO) return "";
  return BUTTON_LABELS[id];
}

MessageBox::MessageBox(View &parent, const char *message, int buttonFlags)
    : ModalView(parent), message_(message ? message : ""), buttonCount_(0), selected_(0) {
  for (int id = 0; id < MAX_BUTTONS; ++id)
    if (buttonFlags & (1 << id)) buttons_[buttonCount_++] = id;
  // Without a button, A would end the box with an id nobody asked for.
  if (buttonCount_ == 0) buttons_[buttonCount_++] = MBL_OK;
  selected_ = buttonCount_ - 1;
}

void MessageBox::DrawView() {
  int length = static_cast<int>(message_.size());
  int width = length;
  if (BUTTON_CELLS * buttonCount_ + 1 > width) width = BUTTON_CELLS * buttonCount_ + 1;
  SetWindow(width, 3);
  SetColorIndex(CI_NORMAL);
  DrawString(length < width ? (width - length) / 2 : 0, 0, message_.c_str());
  int spacing = width / (buttonCount_ + 1);
  for (int i = 0; i < buttonCount_; ++i) {
    const char *label = ButtonLabel(buttons_[i]);
    int x = spacing * (i + 1) - static_cast<int>(strlen(label)) / 2;
    DrawString(x, 2, label, TextStyle(i == selected_));
  }
}

void MessageBox::ProcessButtonMask(unsigned short mask, bool pressed) {
  if (pressed) {
    if (mask & EPBM_A) {
      EndModal(buttons_[selected_]);
    } else if (mask & EPBM_LEFT) {
      selected_ = selected_ == 0 ? buttonCount_ - 1 : selected_ - 1;
    } else if (mask & EPBM_RIGHT) {
      selected_ = selected_ == buttonCount_ - 1 ? 0 : selected_ + 1;
    }
  }
  isDirty_ = true;
}
