#pragma once

#include "foundation/T_SimpleList.h"
#include "ui/KeyTable.h"
#include "ui/UIField.h"
#include "ui/View.h"

// A view made of fields (an owning list: the fields go with the view) with
// the focus grammar the field screens share: A + direction edits the
// focused field, A alone clicks it, B alone and B + direction go to it as
// well, and the directions alone move the focus between non-static fields,
// wrapping round.
class FieldView : public View, public T_SimpleList<UIField> {
public:
  FieldView(AppWindow &window, ViewContext *viewContext);
  ~FieldView() override {}

  // Focuses the first field if none has the focus yet, then draws them all.
  virtual void DrawFields();
  virtual void ProcessFieldButtons(unsigned short mask);
  // The table ProcessFieldButtons dispatches on, for the screens' pages.
  static const KeyTable &FieldKeys();

  // The view's own focus flag (the window sets it) keeps its name too.
  using View::SetFocus;
  void SetFocus(UIField *field);
  UIField *GetFocus() { return focus_; }
  // The focused field's place in the list, from 0; -1 without focus.
  int GetFocusIndex();
  // The focused field's place is the cursor.
  void GetEditCursor(int &first, int &second) override;
  void SetEditCursor(int first, int second) override;

protected:
  UIField *focus_;

private:
  UIField *FirstFocusable();
  // The field the focus moves to in `direction` (EPBM_ bit), or null.
  UIField *FindNext(unsigned short direction);
};
