#pragma once

#include "platform/EventManager.h"

#include <cstring>

// An event manager that knows a handful of SDL key names, with SDL's codes.
class FakeEventManager : public EventManager {
public:
  int MainLoop() override { return 0; }
  void PostQuitMessage() override {}
  int GetKeyCode(const char *name) override {
    static const struct {
      const char *name;
      int code;
    } keys[] = {{"return", 13}, {"a", 97}, {"s", 115}, {"x", 120}, {"z", 122},
                {"up", 273},    {"down", 274}, {"right", 275}, {"left", 276}};
    for (const auto &k : keys)
      if (std::strcmp(k.name, name) == 0) return k.code;
    return -1;
  }
};

// Installs a FakeEventManager for the lifetime of the object.
class ScopedEventManager {
public:
  ScopedEventManager() : previous_(EventManager::GetInstance()) { EventManager::SetInstance(&manager); }
  ~ScopedEventManager() { EventManager::SetInstance(previous_); }
  FakeEventManager manager;

private:
  EventManager *previous_;
};
