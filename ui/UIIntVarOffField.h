#pragma once

#include "ui/UIIntVarField.h"

// An integer field whose value -1 means "off" and draws as "--" in place of
// the number. Stepping below the minimum switches it off; from off, RIGHT
// gives the minimum and UP the minimum plus the big step.
class UIIntVarOffField : public UIIntVarField {
public:
  UIIntVarOffField(const CellPoint &position, Variable &variable, const char *format, int min, int max, int small,
                   int big);
  ~UIIntVarOffField() override {}

  void ProcessArrow(unsigned short direction) override;

protected:
  std::string Format() override;
};
