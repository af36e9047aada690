#pragma once

#include "foundation/T_Singleton.h"
#include "foundation/VariableContainer.h"

#include <string>

// The configuration: flat KEY/VALUE texts from "bin:config.xml" (root
// element CONFIG, else GPCONFIG; one child per key with a "value" or, when
// that is missing, a "VALUE" attribute) and from KEY=VALUE command-line
// arguments. Every value is a STRING variable named by its key (id 0); keys
// are case-sensitive and a repeated key is found by its first occurrence.
// Filled on the main thread during start-up; read-only afterwards.
class Config : public T_Singleton<Config>, public VariableContainer {
public:
  // Reads "bin:config.xml" (the singleton's first GetInstance).
  Config();
  // Reads the given file text (aliases allowed); for tools and tests.
  explicit Config(const char *pathText);
  ~Config() override;

  // Each argument after the program name: leading '-'s skipped, split at
  // the first '='; an existing key gets the new text, a new key is added.
  // Arguments without '=' are ignored. The argument texts are not changed.
  void ProcessArguments(int argc, char **argv);

  // The value's text, or null when the key is absent (a found value is
  // logged). The text stays valid until the key is set again.
  const char *GetValue(const char *key);

  // Why the file was refused unread (a FIFO, a device, larger than the
  // bound), as logged; empty when it was read or simply absent. The file is
  // read before the log opens, so start-up logs this once more into it.
  const std::string &GetRefusal() const { return refusal_; }

private:
  void Load(const char *pathText);

  std::string refusal_;
};
