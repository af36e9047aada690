/*
 * Connects control-tree nodes to the executers of their commands. Init walks a table and Bind
 * gives each row a node and a trigger; from then on a change of the node runs through its trigger
 * straight to the row's executer, not through this class's own Execute. Volume, tempo and queue
 * commands pass through an Announcing wrapper, which runs the inner executer and then notifies
 * this dispatcher's observers.
 */
#include "input/CommandDispatcher.h"

#include "foundation/Trace.h"
#include "input/ApplicationCommandDispatcher.h"
#include "input/AssignableControlNode.h"
#include "input/ControlRoom.h"
#include "input/EventDispatcher.h"
#include "input/InputCommands.h"

CommandDispatcher::CommandDispatcher()
    : triggers_(true), announcedMixer_(mixer_, *this),
      announcedApplication_(*ApplicationCommandDispatcher::GetInstance(), *this), initialised_(false) {}

void CommandDispatcher::Announcing::Execute(uint32_t command, float value) {
  inner_.Execute(command, value);
  // The inner executer gets presses and releases alike, but observers hear of presses only: a
  // value of 1 notifies them, the 0 that follows does not.
  if (!(value > 0.5f)) return;
  news_.SetChanged();
  news_.NotifyObservers();
}

void CommandDispatcher::Init() {
  if (initialised_) return;
  initialised_ = true;
  CommandExecuter *events = EventDispatcher::GetInstance();
  CommandExecuter *application = &announcedApplication_;
  const struct {
    const char *path;
    uint32_t command;
    CommandExecuter *executer;
  } table[] = {
      {"/mixer/volume/increase", CMD_VOLUME_INCREASE, &announcedMixer_},
      {"/mixer/volume/decrease", CMD_VOLUME_DECREASE, &announcedMixer_},
      {"/event/a", CMD_EVENT_A, events},
      {"/event/b", CMD_EVENT_B, events},
      {"/event/up", CMD_EVENT_UP, events},
      {"/event/down", CMD_EVENT_DOWN, events},
      {"/event/left", CMD_EVENT_LEFT, events},
      {"/event/right", CMD_EVENT_RIGHT, events},
      {"/event/lshoulder", CMD_EVENT_LSHOULDER, events},
      {"/event/rshoulder", CMD_EVENT_RSHOULDER, events},
      {"/event/start", CMD_EVENT_START, events},
      {"/event/undo", CMD_EVENT_UNDO, events},
      {"/event/redo", CMD_EVENT_REDO, events},
      {"/event/help", CMD_EVENT_HELP, events},
      {"/tempo/tap", CMD_TEMPO_TAP, application},
      {"/sequencer/current/all/queue", CMD_QUEUE_ALL, application},
  };
  for (const auto &row : table) Bind(row.command, row.path, row.executer);
}

void CommandDispatcher::Bind(uint32_t command, const char *path, CommandExecuter *executer) {
  AssignableControlNode *node = ControlRoom::GetInstance()->GetOrCreateNode(path);
  // GetOrCreateNode gives null for a path that already names a plain node; that command then stays
  // unbound while Init goes on with the next row.
  if (!node) {
    Trace::Error("Failed to find node %s", path ? path : "");
    return;
  }
  CommandTrigger *trigger = new CommandTrigger(command, executer);
  triggers_.Insert(trigger);
  trigger->SetNode(node);
}

void CommandDispatcher::Execute(uint32_t command, float value) {
  Trace::Debug("Got called for %d(%f)", static_cast<int>(command), value);
}
