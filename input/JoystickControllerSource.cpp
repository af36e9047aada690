/*
 * Turns each axis position into a pair of on/off channels, which GetChannel finds by a digit and a
 * sign.
 */
#include "input/JoystickControllerSource.h"

#include "input/core/ChannelSpec.h"

#include <cstring>
#include <string>

JoystickControllerSource::JoystickControllerSource(const char *name) : ControllerSource("joy", name) {
  for (int i = 0; i < AXIS_COUNT; i++) {
    axes_[i][0].SetName((std::to_string(i) + "-").c_str());
    axes_[i][1].SetName((std::to_string(i) + "+").c_str());
  }
}

Channel *JoystickControllerSource::GetChannel(const char *spec) {
  int axis = 0;
  // The length is checked before either character is read, so "10+" is refused.
  if (!spec || std::strlen(spec) != 2 || !ChannelSpec::ReadDigit(spec[0], AXIS_COUNT - 1, &axis)) return nullptr;
  if (spec[1] == '-') return &axes_[axis][0];
  if (spec[1] == '+') return &axes_[axis][1];
  return nullptr;
}

void JoystickControllerSource::SetAxis(int axis, float position) {
  if (axis < 0 || axis >= AXIS_COUNT) return;
  // A position of exactly 0.5 or -0.5 leaves both at 0. Both values are stored before either is
  // sent.
  axes_[axis][0].SetValue(position < -0.5f ? 1.0f : 0.0f, true);
  axes_[axis][1].SetValue(position > 0.5f ? 1.0f : 0.0f, true);
  axes_[axis][0].Trigger();
  axes_[axis][1].Trigger();
}
