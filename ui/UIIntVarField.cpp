/*
 * Shows a variable as formatted text and steps it with the arrows. The field keeps no copy of the
 * value: a draw reads it through Format, and an arrow passes it through Step and Clamp before
 * storing it. Subclasses replace the parts that differ.
 */
#include "ui/UIIntVarField.h"

#include "foundation/Variable.h"
#include "ui/AppWindow.h"

#include <cstdio>

UIIntVarField::UIIntVarField(const CellPoint &position, Variable &variable, const char *format, int min, int max,
                             int small, int big, int displayOffset)
    : UIField(position), variable_(variable), format_(format ? format : ""), min_(min), max_(max), small_(small),
      big_(big), displayOffset_(displayOffset) {}

std::string UIIntVarField::Format() {
  char text[64];
  switch (variable_.GetType()) {
    case Variable::INT: {
      int value = variable_.GetInt() + displayOffset_;
      // The value goes in twice so that a format with two conversions can show it in two
      // notations; a format with one ignores the extra argument.
      snprintf(text, sizeof(text), format_.c_str(), value, value);
      break;
    }
    case Variable::BOOL:
    case Variable::CHAR_LIST:
      snprintf(text, sizeof(text), format_.c_str(), variable_.GetString());
      break;
    default:
      return "++wtf++";
  }
  return text;
}

void UIIntVarField::Draw(AppWindow &window, int rowOffset) {
  TextStyle style;
  SetFieldColor(window, style);
  DrawText(window, rowOffset, Format().c_str(), style);
}

int UIIntVarField::Clamp(int value) const {
  if (value > max_) value = max_;
  if (value < min_) value = min_;
  return value;
}

int UIIntVarField::Step(int value, unsigned short direction) const {
  switch (direction) {
    case EPBM_LEFT:
      return value - small_;
    case EPBM_RIGHT:
      return value + small_;
    case EPBM_DOWN:
      return value - big_;
    case EPBM_UP:
      return value + big_;
    default:
      return value;
  }
}

// A step that the range stops (A + LEFT at the minimum) changes nothing,
// and tells nobody: re-choosing the sample an instrument already plays
// would otherwise reset its start and loop points.
void UIIntVarField::ProcessArrow(unsigned short direction) {
  // Step returns the raw sum, so the range is applied here: with a maximum of 127 and a big step
  // of 16, UP from 120 gives 136, stored as 127.
  int value = Clamp(Step(variable_.GetInt(), direction));
  if (value != variable_.GetInt()) variable_.SetInt(value);
}
