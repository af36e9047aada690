/*
 * Looks variables up by walking the list from its first node, so a search takes time proportional
 * to the list's length; null items are skipped.
 */
#include "foundation/VariableContainer.h"

#include <cstring>

Variable *VariableContainer::FindVariable(const char *name) {
  if (!name) return nullptr;
  for (Node *node = FirstNode(); node; node = node->next)
    if (node->item && strcmp(node->item->GetName(), name) == 0) return node->item;
  return nullptr;
}

Variable *VariableContainer::FindVariable(uint32_t id) {
  for (Node *node = FirstNode(); node; node = node->next)
    if (node->item && node->item->GetID() == id) return node->item;
  return nullptr;
}
