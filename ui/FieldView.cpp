/*
 * Keeps one field of the list focused and hands it the buttons pressed. Drawing and button
 * handling each pick a first focus when there is none, so either may come first. A mask is looked
 * up in one shared key table: edits, clicks and B presses go to the focused field, while bare
 * arrows choose another field by its screen position. The edit cursor is the focused field's place
 * in the list, static fields counted too.
 */
#include "ui/FieldView.h"

#include "ui/AppWindow.h"

FieldView::FieldView(AppWindow &window, ViewContext *viewContext)
    : View(window, viewContext), T_SimpleList<UIField>(true), focus_(nullptr) {}

// The old field is cleared before the new one is set, so passing the field that already has the
// focus leaves it focused. Null just drops the focus.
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

// Counts static fields as GetFocusIndex does, so a saved cursor finds the same field again. An
// index of -1, one past the end or one that names a static field leaves the focus as it is.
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
  // With nothing but static fields the focus stays null, and the fields are still drawn.
  if (!focus_) SetFocus(FirstFocusable());
  for (Node *node = FirstNode(); node; node = node->next) node->item->Draw(w_, 0);
}

// Needs a focus. UP and DOWN compare rows alone and ignore the column: with fields on rows 3, 5
// and 9, DOWN from 5 finds 9, and DOWN from 9 finds nothing below and wraps to 3. The focused
// field counts for the wrap as well, so a lone field leads back to itself.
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
        // LEFT and RIGHT stay on the focused field's row, for the wrap too.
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

namespace {

enum FieldAction { FA_EDIT = 1, FA_CLICK, FA_B_CLICK, FA_B_ARROWS, FA_FOCUS };

const unsigned short EDIT_ORDER[] = {EPBM_DOWN, EPBM_UP, EPBM_LEFT, EPBM_RIGHT};
const unsigned short MOVE_ORDER[] = {EPBM_DOWN, EPBM_UP, EPBM_RIGHT, EPBM_LEFT};

// Only the tempo field takes B.
const KeyRow FIELD_KEYS[] = {
    {EPBM_A, ARROWS, 0, FA_EDIT, 0, "A + arrow", "change the field"},
    {EPBM_A, 0, ALL_BUTTONS & ~EPBM_A, FA_CLICK, 0, "A", "press the field"},
    {EPBM_A, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {EPBM_B, 0, ALL_BUTTONS & ~EPBM_B, FA_B_CLICK, 0, "B, B + LEFT/RIGHT", "tempo: tap, nudge"},
    {EPBM_B, ARROWS, 0, FA_B_ARROWS, 0, nullptr, nullptr},
    {EPBM_B, 0, 0, KA_NOTHING, 0, nullptr, nullptr},
    {0, ARROWS, EPBM_L | EPBM_R | EPBM_START, FA_FOCUS, 0, "arrows", "move to a field"},
};

}  // namespace

const KeyTable &FieldView::FieldKeys() {
  static const KeyTable table = KeyTable().Add(FIELD_KEYS);
  return table;
}

void FieldView::ProcessFieldButtons(unsigned short mask) {
  if (!focus_) SetFocus(FirstFocusable());
  if (!focus_) return;

  const KeyRow *row = FieldKeys().Find(mask);
  if (!row) return;
  switch (row->action) {
    case FA_EDIT:
      for (unsigned short direction : EDIT_ORDER) {
        if (mask & direction) {
          focus_->ProcessArrow(direction);
          isDirty_ = true;
        }
      }
      break;
    case FA_CLICK:
      focus_->OnClick();
      break;
    case FA_B_CLICK:
      focus_->OnBClick();
      isDirty_ = true;
      break;
    case FA_B_ARROWS:
      for (unsigned short direction : EDIT_ORDER) {
        if (mask & direction) {
          focus_->ProcessBArrow(direction);
          isDirty_ = true;
        }
      }
      break;
    case FA_FOCUS:
      // Each search starts from the field the one before it reached: DOWN + RIGHT first goes down,
      // then right along the new row.
      for (unsigned short direction : MOVE_ORDER) {
        if (!(mask & direction)) continue;
        UIField *next = FindNext(direction);
        if (next) {
          SetFocus(next);
          isDirty_ = true;
        }
      }
      break;
    default:
      break;
  }
}
