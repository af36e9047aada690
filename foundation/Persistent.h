#pragma once

#include "foundation/Service.h"
#include "foundation/SubService.h"

class TiXmlElement;
class TiXmlNode;

// Code of the persistency service and of every Persistent.
static const uint32_t PERSISTENCY_SERVICE_ID = FourCC("SVPS");

// One part of the project that is saved as one child element of the save
// file's root, named `nodeName`. Attaches to the persistency service when
// constructed (so that service must exist first) and detaches when
// destroyed.
class Persistent : public SubService {
public:
  // `nodeName` is a constant owned by the subclass.
  explicit Persistent(const char *nodeName);
  ~Persistent() override;

  // Fills `element`, which Save appended to the parent.
  virtual void SaveContent(TiXmlNode *element) = 0;
  // Reads `element`, whose name is nodeName.
  virtual void RestoreContent(TiXmlElement *element) = 0;

  // Appends an element named nodeName to the parent and fills it.
  void Save(TiXmlNode *parent);
  // RestoreContent when the element's name is nodeName (case-sensitive);
  // false, and nothing read, otherwise.
  bool Restore(TiXmlElement *element);

  const char *GetNodeName() const { return nodeName_; }

private:
  const char *nodeName_;
};
