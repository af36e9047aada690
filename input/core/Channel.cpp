/*
 * Stores only differing values, so a repeated one marks no change.
 */
#include "input/core/Channel.h"

void Channel::SetValue(float value, bool notify) {
  if (value == value_) return;
  value_ = value;
  if (notify) SetChanged();
}
