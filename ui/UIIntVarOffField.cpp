/*
 * Adds an off state below the range of an integer field. ProcessArrow handles entering and leaving
 * it, and Format swaps the number for dashes while the value is off.
 */
#include "ui/UIIntVarOffField.h"

#include "foundation/Variable.h"

#include <cstdio>

namespace {

const int OFF = -1;

}  // namespace

UIIntVarOffField::UIIntVarOffField(const CellPoint &position, Variable &variable, const char *format, int min, int max,
                                   int small, int big)
    : UIIntVarField(position, variable, format, min, max, small, big) {}

std::string UIIntVarOffField::Format() {
  if (variable_.GetType() != Variable::INT) return "++wtf++";
  int value = variable_.GetInt();
  if (value != OFF) return UIIntVarField::Format();
  // The number's conversion becomes a text one, so that "%2.2x" prints
  // "--" in the same width.
  std::string format = format_;
  size_t percent = format.find('%');
  if (percent != std::string::npos) {
    size_t conversion = format.find_first_of("xXd", percent + 1);
    if (conversion != std::string::npos) format[conversion] = 's';
  }
  char text[64];
  snprintf(text, sizeof(text), format.c_str(), "--");
  return text;
}

void UIIntVarOffField::ProcessArrow(unsigned short direction) {
  int value = variable_.GetInt();
  if (value == OFF) {
    // LEFT and DOWN leave an off field untouched, without a store.
    if (direction == EPBM_RIGHT) variable_.SetInt(min_);
    if (direction == EPBM_UP) variable_.SetInt(min_ + big_);
    return;
  }
  value = Step(value, direction);
  // Clamp is not used here because it would stop at the minimum: with a minimum of 0 and a big
  // step of 16, DOWN from 5 gives -11, which becomes off.
  if (value < min_)
    value = OFF;
  else if (value > max_)
    value = max_;
  variable_.SetInt(value);
}
