/*
 * Links one node to one executer: Update ignores the notification's arguments and reads the
 * current value from the node itself.
 */
#include "input/CommandTrigger.h"

#include "input/AssignableControlNode.h"
#include "input/CommandExecuter.h"

CommandTrigger::CommandTrigger(uint32_t command, CommandExecuter *executer)
    : node_(nullptr), command_(command), executer_(executer) {}

// Without this the node would keep a pointer to a destroyed observer.
CommandTrigger::~CommandTrigger() { ClearNode(); }

void CommandTrigger::SetNode(AssignableControlNode *node) {
  ClearNode();
  node_ = node;
  if (node_) node_->AddObserver(this);
}

void CommandTrigger::ClearNode() {
  if (node_) node_->RemoveObserver(this);
  node_ = nullptr;
}

void CommandTrigger::Update(Observable &, void *) {
  if (node_ && executer_) executer_->Execute(command_, node_->GetValue());
}
