/*
 * Shared drawing for the fields: SetFieldColor sets the window's colour and the caller's style, so
 * it comes before DrawText.
 */
#include "ui/UIField.h"

#include "ui/AppWindow.h"

void UIField::SetFieldColor(AppWindow &window, TextStyle &style) {
  window.SetColorIndex(hasFocus_ ? CI_HILITE2 : CI_NORMAL);
  style.invert = hasFocus_;
}

void UIField::DrawText(AppWindow &window, int rowOffset, const char *text, const TextStyle &style) {
  window.DrawString(text, CellPoint(position_.x, position_.y + rowOffset), style);
}
