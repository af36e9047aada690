/*
 * Draws a fixed label; a null text becomes an empty one, and the focus plays no part.
 */
#include "ui/UIStaticField.h"

#include "ui/AppWindow.h"

UIStaticField::UIStaticField(const CellPoint &position, const char *text)
    : UIField(position), text_(text ? text : "") {}

void UIStaticField::Draw(AppWindow &window, int rowOffset) {
  window.SetColorIndex(CI_NORMAL);
  DrawText(window, rowOffset, text_.c_str(), TextStyle());
}
