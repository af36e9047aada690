#pragma once

#include "foundation/Observable.h"
#include "input/ControlNode.h"
#include "input/core/Channel.h"

class MultiChannelAdapter;

// A control node with a value: it follows its adapter (the merge of the
// source channels mapped onto it) and tells its observers, the command
// triggers, when the value changes.
class AssignableControlNode : public ControlNode, public Channel, public I_Observer {
public:
  AssignableControlNode(const char *name, ControlNode *parent);
  ~AssignableControlNode() override;

  // The adapter's value, as it changes.
  void Update(Observable &o, void *data) override;

  // Stops following the previous adapter, takes the new one's value and
  // follows it from then on. The adapter is not owned.
  void SetAdapter(MultiChannelAdapter *adapter);
  MultiChannelAdapter *GetAdapter() const { return adapter_; }

private:
  MultiChannelAdapter *adapter_;
};
