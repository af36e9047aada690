#pragma once

#include "input/core/Channel.h"
#include "input/core/ControllerSource.h"

// The buttons of one joystick, class "but". The last part of a channel name is the button's
// decimal index.
class ButtonControllerSource : public ControllerSource {
public:
  static const int BUTTON_COUNT = 25;

  explicit ButtonControllerSource(const char *name);

  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return true; }

  // Sets the button's channel to 1 or 0 and sends the change; an index
  // outside the table is ignored.
  void SetButton(int index, bool pressed);

private:
  Channel buttons_[BUTTON_COUNT];
};
