#pragma once

#include "ui/UIField.h"

#include <string>

class Variable;

// Edits an integer variable with A + direction: LEFT / RIGHT step by
// `small`, DOWN / UP by `big`, and the value stays within [min, max].
// Draws the value plus `displayOffset` through a printf format (which gets
// the value as each of its conversions' argument); a boolean or list
// variable draws its text through the format's "%s"; a float or text
// variable draws "++wtf++".
class UIIntVarField : public UIField {
public:
  UIIntVarField(const CellPoint &position, Variable &variable, const char *format, int min, int max, int small, int big,
                int displayOffset = 0);
  ~UIIntVarField() override {}

  void Draw(AppWindow &window, int rowOffset = 0) override;
  void OnClick() override {}
  void ProcessArrow(unsigned short direction) override;

  Variable &GetVariable() { return variable_; }

protected:
  // The text Draw shows.
  virtual std::string Format();
  // The value after one arrow step, clamped (maximum first, so that an
  // empty range stores the minimum).
  int Step(int value, unsigned short direction) const;
  int Clamp(int value) const;

  Variable &variable_;
  std::string format_;
  int min_;
  int max_;
  int small_;
  int big_;
  int displayOffset_;
};
