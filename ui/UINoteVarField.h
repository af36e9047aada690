#pragma once

#include "ui/UIIntVarField.h"

// An integer field that shows its value as a note: name, octave sign and
// digit ("C -2" for 0, "C  3" for 60), through the format's "%s".
class UINoteVarField : public UIIntVarField {
public:
  UINoteVarField(const CellPoint &position, Variable &variable, const char *format, int min, int max, int small,
                 int big);
  ~UINoteVarField() override {}

  // The four characters of a note value.
  static std::string NoteText(int value);

protected:
  std::string Format() override;
};
