#include "input/ControlNode.h"

#include "foundation/Trace.h"

ControlNode::ControlNode(const char *name, ControlNode *parent) : ControlNode(name, parent, PLAIN) {}

ControlNode::ControlNode(const char *name, ControlNode *parent, int kind)
    : T_SimpleList<ControlNode>(true), name_(name ? name : ""), parent_(parent), kind_(kind) {
  if (parent_) parent_->Insert(this);
}

ControlNode *ControlNode::FindNode(const char *path, bool create) {
  if (!path) return nullptr;
  const std::string text(path[0] == '/' ? path + 1 : path);
  const size_t slash = text.find('/');
  const std::string first = text.substr(0, slash);
  const std::string rest = slash == std::string::npos ? "" : text.substr(slash + 1);
  ControlNode *child = nullptr;
  T_SimpleListIterator<ControlNode> it(*this);
  for (it.Begin(); !it.IsDone() && !child; it.Next())
    if (it.CurrentItem()->name_ == first) child = it.CurrentItem();
  if (!child) {
    if (!create) return nullptr;
    child = new ControlNode(first.c_str(), this);
  }
  // The tree is a few levels deep, and without `create` the walk ends at
  // the first missing name, so a long path from a file recurses little.
  return rest.empty() ? child : child->FindNode(rest.c_str(), create);
}

std::string ControlNode::GetPath() {
  if (!parent_) return name_;
  return parent_->GetPath() + "/" + name_;
}

void ControlNode::Dump() {
  Trace::Debug("%s", GetPath().c_str());
  T_SimpleListIterator<ControlNode> it(*this);
  for (it.Begin(); !it.IsDone(); it.Next()) it.CurrentItem()->Dump();
}
