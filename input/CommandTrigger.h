#pragma once

#include "foundation/Observable.h"

#include <cstdint>

class AssignableControlNode;
class CommandExecuter;

// Calls its executer with its command and the node's value each time the
// node it observes changes.
class CommandTrigger : public I_Observer {
public:
  CommandTrigger(uint32_t command, CommandExecuter *executer);
  ~CommandTrigger() override;

  // Stops observing the previous node, observes the new one.
  void SetNode(AssignableControlNode *node);
  void ClearNode();

  void Update(Observable &o, void *data) override;

  AssignableControlNode *GetNode() const { return node_; }
  uint32_t GetCommand() const { return command_; }

private:
  CommandTrigger(const CommandTrigger &) = delete;
  CommandTrigger &operator=(const CommandTrigger &) = delete;

  AssignableControlNode *node_;
  uint32_t command_;
  CommandExecuter *executer_;
};
