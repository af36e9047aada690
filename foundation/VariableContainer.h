#pragma once

#include "foundation/T_SimpleList.h"
#include "foundation/Variable.h"

#include <cstdint>

// An owning list of variables: deleting the container deletes them.
class VariableContainer : public T_SimpleList<Variable> {
public:
  VariableContainer() : T_SimpleList<Variable>(true) {}
  // The first variable whose name equals the text exactly (case-sensitive).
  Variable *FindVariable(const char *name);
  // The first variable with that identifier.
  Variable *FindVariable(uint32_t id);

protected:
  // Appends a new variable and hands it back with its own type, so that an
  // owner keeps a typed pointer to each variable it creates.
  template <class V>
  V *Keep(V *variable) {
    Insert(variable);
    return variable;
  }
};
