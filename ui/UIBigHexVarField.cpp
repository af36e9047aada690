/*
 * Edits an integer variable digit by digit: the cursor picks a power of the base, and UP or DOWN
 * adds or subtracts it. Draw prints the whole number first, then the chosen digit again in the
 * normal colour.
 */
#include "ui/UIBigHexVarField.h"

#include "foundation/Variable.h"
#include "ui/AppWindow.h"

UIBigHexVarField::UIBigHexVarField(const CellPoint &position, Variable &variable, int digits, const char *format,
                                   int min, int max, int base, bool wrap)
    : UIIntVarField(position, variable, format, min, max, 1, 1), digits_(digits < 1 ? 1 : digits),
      base_(base < 2 ? 2 : base), cursor_(0), wrap_(wrap) {}

void UIBigHexVarField::SetCursor(int digit) {
  if (digit < 0) digit = 0;
  if (digit > digits_ - 1) digit = digits_ - 1;
  cursor_ = digit;
}

int UIBigHexVarField::Weight() const {
  long long weight = 1;
  // In base 16, cursor 3 gives 4096. The loop stops once the weight passes the int range, and the
  // result is capped there.
  for (int i = 0; i < cursor_ && weight <= 0x7FFFFFFF; ++i) weight *= base_;
  return weight > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(weight);
}

void UIBigHexVarField::Draw(AppWindow &window, int rowOffset) {
  TextStyle style;
  SetFieldColor(window, style);
  std::string text = Format();
  DrawText(window, rowOffset, text.c_str(), style);

  size_t percent = format_.find('%');
  if (percent == std::string::npos) return;
  // Counts on the digits starting where the % stands: with "%4.4X" and cursor 0 this is column 3.
  size_t column = percent + static_cast<size_t>(digits_ - 1 - cursor_);
  if (column >= text.size()) return;
  window.SetColorIndex(CI_NORMAL);
  char digit[2] = {text[column], 0};
  window.DrawString(digit, CellPoint(position_.x + static_cast<int>(column), position_.y + rowOffset), style);
}

void UIBigHexVarField::ProcessArrow(unsigned short direction) {
  switch (direction) {
    case EPBM_LEFT:
      SetCursor(cursor_ + 1);
      return;
    case EPBM_RIGHT:
      SetCursor(cursor_ - 1);
      return;
    case EPBM_UP:
    case EPBM_DOWN:
      break;
    default:
      return;
  }
  // Wider than int, so a large step cannot overflow before the range check.
  long long value = variable_.GetInt();
  value += direction == EPBM_UP ? Weight() : -static_cast<long long>(Weight());
  // With a range of 0 to FFFF, FFF8 plus 10 hex wraps to 0008.
  if (value > max_)
    value = wrap_ ? value - max_ + min_ - 1 : max_;
  else if (value < min_)
    value = wrap_ ? max_ + value - min_ + 1 : min_;
  // A step wider than the range would wrap past the other end.
  if (value > max_) value = max_;
  if (value < min_) value = min_;
  variable_.SetInt(static_cast<int>(value));
}
