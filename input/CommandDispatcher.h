#pragma once

#include "foundation/Observable.h"
#include "foundation/T_SimpleList.h"
#include "foundation/T_Singleton.h"
#include "input/CommandExecuter.h"
#include "input/CommandTrigger.h"
#include "input/MixerCommandExecuter.h"

// Binds the application's commands to their control nodes and owns the
// triggers that do it. Used on the main thread at start-up.
//
// Its observers hear of every command that changed something no screen
// was told of (the volume, tempo tap, queue-all), after the command ran,
// on the thread that ran it: the window draws the screen again.
class CommandDispatcher : public T_Singleton<CommandDispatcher>, public CommandExecuter, public Observable {
public:
  CommandDispatcher();

  // Builds the command table (the volume, button, tempo-tap and queue-all
  // nodes). Only the first call does anything: a second set of triggers
  // would send every press twice.
  void Init();

  // Makes the node (when needed) and a trigger that sends the command to
  // the executer when the node changes.
  void Bind(uint32_t command, const char *path, CommandExecuter *executer);

  void Execute(uint32_t command, float value) override;

private:
  // Runs a command, then tells the dispatcher's observers.
  class Announcing : public CommandExecuter {
  public:
    Announcing(CommandExecuter &inner, Observable &news) : inner_(inner), news_(news) {}
    void Execute(uint32_t command, float value) override;

  private:
    CommandExecuter &inner_;
    Observable &news_;
  };

  T_SimpleList<CommandTrigger> triggers_;
  MixerCommandExecuter mixer_;
  Announcing announcedMixer_;
  Announcing announcedApplication_;
  bool initialised_;
};
