#pragma once

#include "ui/UIIntVarField.h"

// A number edited one digit at a time: LEFT / RIGHT move the cursor to a
// more / less significant digit, UP / DOWN add / subtract that digit's
// weight. Past either end of the range the value wraps round (with `wrap`)
// or stops at the end; it never leaves [min, max]. The digit under the
// cursor is drawn in the foreground colour inside the field's own.
class UIBigHexVarField : public UIIntVarField {
public:
  UIBigHexVarField(const CellPoint &position, Variable &variable, int digits, const char *format, int min, int max,
                   int base, bool wrap = false);
  ~UIBigHexVarField() override {}

  void Draw(AppWindow &window, int rowOffset = 0) override;
  void ProcessArrow(unsigned short direction) override;

  // 0 is the least significant digit.
  int GetCursor() const { return cursor_; }
  void SetCursor(int digit);

private:
  int Weight() const;

  int digits_;
  int base_;
  int cursor_;
  bool wrap_;
};
