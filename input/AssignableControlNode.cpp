#include "input/AssignableControlNode.h"

#include "input/core/MultiChannelAdapter.h"

AssignableControlNode::AssignableControlNode(const char *name, ControlNode *parent)
    : ControlNode(name, parent, ASSIGNABLE), Channel(name), adapter_(nullptr) {}

AssignableControlNode::~AssignableControlNode() {
  if (adapter_) adapter_->RemoveObserver(this);
}

void AssignableControlNode::Update(Observable &, void *) {
  if (!adapter_) return;
  SetValue(adapter_->GetValue(), true);
  Trigger();
}

void AssignableControlNode::SetAdapter(MultiChannelAdapter *adapter) {
  if (adapter_) adapter_->RemoveObserver(this);
  adapter_ = adapter;
  if (!adapter_) return;
  // Taken quietly: nothing pressed anything, and a change left marked
  // here would go out with the next trigger that changes nothing.
  SetValue(adapter_->GetValue(), false);
  adapter_->AddObserver(this);
}
