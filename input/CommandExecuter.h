#pragma once

#include <cstdint>

// What a command trigger calls: a four-character command code and the
// value of the node that fired.
class CommandExecuter {
public:
  virtual ~CommandExecuter() {}
  virtual void Execute(uint32_t command, float value) = 0;
};
