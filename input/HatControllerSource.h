#pragma once

#include "input/core/Channel.h"
#include "input/core/ControllerSource.h"

// The hats of one joystick, class "hat": four direction channels per hat,
// 0 up, 1 right, 2 down, 3 left. The last part of a channel name is the hat digit, one separator
// character and the direction digit ("0:2").
class HatControllerSource : public ControllerSource {
public:
  static const int HAT_COUNT = 4;
  static const int DIRECTION_COUNT = 4;

  explicit HatControllerSource(const char *name);

  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return true; }

  // Direction d reads bit d of the mask; all four channels are sent. A hat
  // outside the table is ignored.
  void SetHat(int hat, unsigned directions);

private:
  Channel hats_[HAT_COUNT][DIRECTION_COUNT];
};
