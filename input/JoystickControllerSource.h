#pragma once

#include "input/core/Channel.h"
#include "input/core/ControllerSource.h"

// The axes of one joystick, class "joy": two channels per axis, one per
// direction. The last part of a channel name is the axis digit followed by
// '-' or '+' ("0+").
class JoystickControllerSource : public ControllerSource {
public:
  static const int AXIS_COUNT = 10;

  explicit JoystickControllerSource(const char *name);

  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return true; }

  // Past half way in a direction that direction's channel reads 1, else 0;
  // both channels are sent. An axis outside the table is ignored.
  void SetAxis(int axis, float position);

private:
  // [axis][0] is the '-' direction, [axis][1] the '+' one.
  Channel axes_[AXIS_COUNT][2];
};
