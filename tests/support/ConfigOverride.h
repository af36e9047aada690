#pragma once

#include "foundation/Config.h"

#include <string>
#include <utility>
#include <vector>

// Sets configuration keys for one test and puts the old texts back when it
// goes (a key that was absent comes back as an empty text, which every
// reader treats as missing).
class ConfigOverride {
public:
  ConfigOverride() {}
  ConfigOverride(const ConfigOverride &) = delete;
  ConfigOverride &operator=(const ConfigOverride &) = delete;
  ~ConfigOverride() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
  }

  void Set(const std::string &key, const std::string &value) {
    const char *old = Config::GetInstance()->GetValue(key.c_str());
    saved_.push_back({key, old ? old : ""});
    Apply(key, value);
  }

private:
  static void Apply(const std::string &key, const std::string &value) {
    std::string argument = key + "=" + value;
    char program[] = "test";
    char *argv[] = {program, &argument[0]};
    Config::GetInstance()->ProcessArguments(2, argv);
  }

  std::vector<std::pair<std::string, std::string>> saved_;
};
