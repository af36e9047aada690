/*
 * Wraps the subclass's content hooks in one named element, which Restore matches by that same
 * name.
 */
#include "foundation/Persistent.h"

#include <tinyxml.h>

#include <cstring>

Persistent::Persistent(const char *nodeName)
    : SubService(PERSISTENCY_SERVICE_ID), nodeName_(nodeName ? nodeName : "") {}

Persistent::~Persistent() {}

void Persistent::Save(TiXmlNode *parent) {
  if (!parent) return;
  TiXmlElement element(nodeName_);
  // InsertEndChild adds a copy, so the content must go into the returned node, not `element`.
  TiXmlNode *appended = parent->InsertEndChild(element);
  if (appended) SaveContent(appended);
}

bool Persistent::Restore(TiXmlElement *element) {
  if (!element || strcmp(element->Value(), nodeName_) != 0) return false;
  RestoreContent(element);
  return true;
}
