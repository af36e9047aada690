/*
 * Turns the OnChange call that ends a notifying change into an observer notification, guarded by a
 * flag in each variable and one switch shared by them all.
 */
#include "foundation/WatchedVariable.h"

bool WatchedVariable::enabled_ = true;

WatchedVariable::WatchedVariable(const char *name, uint32_t id, int value)
    : Variable(name, id, value), updating_(false) {}
WatchedVariable::WatchedVariable(const char *name, uint32_t id, float value)
    : Variable(name, id, value), updating_(false) {}
WatchedVariable::WatchedVariable(const char *name, uint32_t id, bool value)
    : Variable(name, id, value), updating_(false) {}
WatchedVariable::WatchedVariable(const char *name, uint32_t id, const char *value)
    : Variable(name, id, value), updating_(false) {}
WatchedVariable::WatchedVariable(const char *name, uint32_t id, const char *const *list, int listSize, int index)
    : Variable(name, id, list, listSize, index), updating_(false) {}

void WatchedVariable::Enable() { enabled_ = true; }
void WatchedVariable::Disable() { enabled_ = false; }
bool WatchedVariable::IsEnabled() { return enabled_; }

void WatchedVariable::OnChange() {
  // A notification dropped here is not queued: the value is already stored, but observers are not
  // told of it later.
  if (updating_ || !enabled_) return;
  // Set before notifying, since an observer that changes this variable re-enters OnChange and
  // could otherwise recurse without end.
  updating_ = true;
  SetChanged();
  NotifyObservers(nullptr);
  updating_ = false;
}
