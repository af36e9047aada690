#include "ui/FieldView.h"

#include "ui/AppWindow.h"

FieldView::FieldView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), T_SimpleList<UIField>(true), focus_(nullptr) {}

void FieldView::SetFocus(UIField *field) {
  if (focus_) focus_->ClearFocus();
  focus_ = field;
  if (focus_) focus_->SetFocus();
}

int FieldView::GetFocusIndex() {
  int index = 0;
  for (Node *node = FirstNode(); node; node = node->next, ++index)
    if (node->item == focus_) return index;
  return -1;
}

void FieldView::GetEditCursor(int &first, int &second) {
  first = GetFocusIndex();
  second = 0;
}

void FieldView::SetEditCursor(int first, int) {
  int index = 0;
  for (Node *node = FirstNode(); node; node = node->next, ++index) {
    if (index == first && !node->item->IsStatic()) {
      SetFocus(node->item);
      SetDirty(true);
      return;
    }
  }
}

UIField *FieldView::FirstFocusable() {
  for (Node *node = FirstNode(); node; node = node->next)
    if (!node->item->IsStatic()) return node->item;
  return nullptr;
}

void FieldView::DrawFields() {
  if (!focus_) SetFocus(FirstFocusable());
  for (Node *node = FirstNode(); node; node = node->next) node->item->Draw(w_, 0);
}

UIField *FieldView::FindNext(unsigned short direction) {
  const CellPoint at = focus_->GetPosition();
  UIField *best = nullptr;  // the nearest field in the direction
  UIField *wrap = nullptr;  // the one at the far end, when there is none
  for (Node *node = FirstNode(); node; node = node->next) {
    UIField *field = node->item;
    if (field->IsStatic()) continue;
    const CellPoint p = field->GetPosition();
    // Strict comparisons keep the first one found in list order.
    switch (direction) {
      case EPBM_DOWN:
        if (p.y > at.y && (!best || p.y < best->GetPosition().y)) best = field;
        if (!wrap || p.y < wrap->GetPosition().y) wrap = field;
        break;
      case EPBM_UP:
        if (p.y < at.y && (!best || p.y > best->GetPosition().y)) best = field;
        if (!wrap || p.y > wrap->GetPosition().y) wrap = field;
        break;
      case EPBM_RIGHT:
        if (p.y != at.y) break;
        if (p.x > at.x && (!best || p.x < best->GetPosition().x)) best = field;
        if (!wrap || p.x < wrap->GetPosition().x) wrap = field;
        break;
      case EPBM_LEFT:
        if (p.y != at.y) break;
        if (p.x < at.x && (!best || p.x > best->GetPosition().x)) best = field;
        if (!wrap || p.x > wrap->GetPosition().x) wrap = field;
        break;
      default:
        break;
    }
  }
  return best ? best : wrap;
}

void FieldView::ProcessFieldButtons(unsigned short mask) {
  if (!focus_) SetFocus(FirstFocusable());
  if (!focus_) return;

  static const unsigned short EDIT_ORDER[] = {EPBM_DOWN, EPBM_UP, EPBM_LEFT, EPBM_RIGHT};
  static const unsigned short MOVE_ORDER[] = {EPBM_DOWN, EPBM_UP, EPBM_RIGHT, EPBM_LEFT};
  if (mask & EPBM_A) {
    for (unsigned short direction : EDIT_ORDER) {
      if (mask & direction) {
        focus_->ProcessArrow(direction);
        isDirty_ = true;
      }
    }
    if (mask == EPBM_A) focus_->OnClick();
  } else if (mask & EPBM_B) {
    if (mask == EPBM_B) {
      focus_->OnBClick();
      isDirty_ = true;
    }
    for (unsigned short direction : EDIT_ORDER) {
      if (mask & direction) {
        focus_->ProcessBArrow(direction);
        isDirty_ = true;
      }
    }
  } else if ((mask & (EPBM_L | EPBM_B | EPBM_A | EPBM_R | EPBM_START)) == 0) {
    for (unsigned short direction : MOVE_ORDER) {
      if (!(mask & direction)) continue;
      UIField *next = FindNext(direction);
      if (next) {
        SetFocus(next);
        isDirty_ = true;
      }
    }
  }
}
