/*
 * Applies values read from a save file to variables so that list names are matched exactly first
 * and integers stay within limits.
 */
#include "model/VariableText.h"

#include "foundation/Variable.h"

#include <cstring>

void SetVariableFromText(Variable &variable, const char *text) {
  if (variable.GetType() == Variable::CHAR_LIST && text) {
    const char *const *list = variable.GetListPointer();
    for (int i = 0; list && i < variable.GetListSize(); ++i) {
      if (list[i] && !strcmp(list[i], text)) {
        variable.SetInt(i, true);
        // Returning here keeps SetString's looser match from replacing an exact hit.
        return;
      }
    }
  }
  variable.SetString(text, true);
}

void KeepInRange(Variable &variable, int min, int max) {
  if (variable.GetType() != Variable::INT) return;
  const int value = variable.GetInt();
  if (value < min)
    variable.SetInt(min, true);
  else if (value > max)
    variable.SetInt(max, true);
}
