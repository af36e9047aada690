#pragma once

#include "foundation/T_SimpleList.h"

#include <string>

// A node of the control tree ("/event/a", "/mixer/volume/increase"): a
// named list that owns its children. Plain nodes only group; assignable
// ones carry a value that mappings drive and command triggers observe.
class ControlNode : public T_SimpleList<ControlNode> {
public:
  enum Kind { PLAIN = 0, ASSIGNABLE = 1 };

  // Appends the new node to the parent's children.
  ControlNode(const char *name, ControlNode *parent);
  virtual ~ControlNode() {}

  // The node at a path below this one ("event/a"; one leading '/' is
  // dropped); null when missing, unless `create`, which makes the missing
  // nodes as plain ones.
  virtual ControlNode *FindNode(const char *path, bool create);
  virtual std::string GetPath();
  // Writes the subtree to the debug channel.
  virtual void Dump();

  const std::string &GetNodeName() const { return name_; }
  ControlNode *GetParent() const { return parent_; }
  int GetKind() const { return kind_; }

protected:
  ControlNode(const char *name, ControlNode *parent, int kind);

private:
  std::string name_;
  ControlNode *parent_;
  int kind_;
};
