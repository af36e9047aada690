#pragma once

#include "foundation/Observable.h"

#include <string>

// A named float value (1 pressed, 0 released for buttons) that controller
// sources publish and the control tree observes. SetValue only marks a
// change; Trigger sends it, so a value that did not change notifies nobody.
// Channels live on the main thread.
class Channel : public Observable {
public:
  explicit Channel(const char *name = "") : name_(name ? name : ""), value_(0.0f) {}
  virtual ~Channel() {}

  virtual const std::string &GetName() const { return name_; }
  virtual void SetName(const char *name) { name_ = name ? name : ""; }
  virtual float GetValue() const { return value_; }
  // Stores a different value and, when asked, marks the channel changed.
  virtual void SetValue(float value, bool notify = true);

  void Trigger() { NotifyObservers(); }

private:
  std::string name_;
  float value_;
};
