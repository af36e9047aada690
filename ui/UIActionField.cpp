/*
 * Draws a label in the field's colour and, when clicked, marks itself changed before passing
 * observers its id's address.
 */
#include "ui/UIActionField.h"

UIActionField::UIActionField(const char *label, uint32_t id, const CellPoint &position)
    : UIField(position), label_(label ? label : ""), id_(id) {}

void UIActionField::Draw(AppWindow &window, int rowOffset) {
  TextStyle style;
  SetFieldColor(window, style);
  DrawText(window, rowOffset, label_.c_str(), style);
}

void UIActionField::OnClick() {
  SetChanged();
  NotifyObservers(&id_);
}
