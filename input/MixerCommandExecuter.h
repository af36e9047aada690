#pragma once

#include "input/CommandExecuter.h"

// Hands the volume commands to the MixerService, which changes the output
// volume without taking any lock.
class MixerCommandExecuter : public CommandExecuter {
public:
  void Execute(uint32_t command, float value) override;
};
