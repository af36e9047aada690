#pragma once

#include <string>

class Channel;

// A device that publishes channels ("but", "key", "joy", "hat" or a MIDI
// class). A source is registered with the ControllerService for as long as
// it exists, so that mappings can find its channels by class and device.
class ControllerSource {
public:
  ControllerSource(const char *sourceClass, const char *name);
  virtual ~ControllerSource();

  // The channel the last part of a channel name picks ("12" of
  // "but:0:12"), or null when it picks none.
  virtual Channel *GetChannel(const char *spec) = 0;
  virtual bool IsRunning() = 0;

  const std::string &GetClass() const { return class_; }
  const std::string &GetName() const { return name_; }

private:
  ControllerSource(const ControllerSource &) = delete;
  ControllerSource &operator=(const ControllerSource &) = delete;

  std::string class_;
  std::string name_;
};
