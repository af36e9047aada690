#pragma once

#include "platform/GUITypes.h"

class AppWindow;

// One editable item of a field view, at an absolute cell. A views' focus
// grammar drives it: A alone clicks, A + direction steps the value, B alone
// and B + direction do what the field gives them.
class UIField {
public:
  explicit UIField(const CellPoint &position) : position_(position), hasFocus_(false) {}
  virtual ~UIField() {}

  // `rowOffset` moves the field down (field views pass 0).
  virtual void Draw(AppWindow &window, int rowOffset = 0) = 0;
  virtual void OnClick() = 0;
  // `direction`: one of EPBM_LEFT, EPBM_RIGHT, EPBM_UP, EPBM_DOWN.
  virtual void ProcessArrow(unsigned short direction) = 0;
  virtual void OnBClick() {}
  virtual void ProcessBArrow(unsigned short) {}
  // A static field never takes the focus.
  virtual bool IsStatic() { return false; }

  void SetFocus() { hasFocus_ = true; }
  void ClearFocus() { hasFocus_ = false; }
  bool HasFocus() const { return hasFocus_; }
  const CellPoint &GetPosition() const { return position_; }
  // A field that follows a grid cursor moves with it.
  void SetPosition(const CellPoint &position) { position_ = position; }

protected:
  // A focused field draws in HICOLOR2, inverted; others in the foreground.
  void SetFieldColor(AppWindow &window, TextStyle &style);
  // Draws `text` at the field's cell, moved down by `rowOffset`.
  void DrawText(AppWindow &window, int rowOffset, const char *text, const TextStyle &style);

  CellPoint position_;
  bool hasFocus_;
};
