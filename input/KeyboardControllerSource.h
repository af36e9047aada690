#pragma once

#include "input/core/Channel.h"
#include "input/core/ControllerSource.h"

// The keyboard, class "key". The last part of a channel name is a key name the event manager
// knows; a key's channel is made on its first request and named by the key
// name, and only keys that someone asked for send anything.
class KeyboardControllerSource : public ControllerSource {
public:
  static const int KEY_COUNT = 400;

  explicit KeyboardControllerSource(const char *name);
  ~KeyboardControllerSource() override;

  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return true; }

  // Sets the key's channel to 1 or 0 and sends the change; nothing for a
  // key whose channel was never requested or a code outside the table.
  void SetKey(int keyCode, bool pressed);

private:
  Channel *keys_[KEY_COUNT];
};
