#pragma once

#include "foundation/Observable.h"
#include "foundation/Variable.h"

// A Variable that notifies its observers (with no data: they read the new
// value from the variable) whenever a change is made with `notify`.
// A change made by an observer from within its Update does not notify
// again. A process-wide switch, on at start, turns all notification off
// while a project's instruments are prepared after loading.
class WatchedVariable : public Variable, public Observable {
public:
  WatchedVariable(const char *name, uint32_t id, int value);
  WatchedVariable(const char *name, uint32_t id, float value);
  // A double literal is taken as a FLOAT (rather than being ambiguous).
  WatchedVariable(const char *name, uint32_t id, double value) : WatchedVariable(name, id, static_cast<float>(value)) {}
  WatchedVariable(const char *name, uint32_t id, bool value);
  WatchedVariable(const char *name, uint32_t id, const char *value);
  WatchedVariable(const char *name, uint32_t id, const char *const *list, int listSize, int index);

  static void Enable();
  static void Disable();
  static bool IsEnabled();

  void OnChange() override;

private:
  bool updating_;
  static bool enabled_;
};
