/*
 * Holds one joystick's button channels: a mapping looks one up by its decimal index, and SetButton
 * pushes presses and releases to whatever observes that channel.
 */
#include "input/ButtonControllerSource.h"

#include "input/core/ChannelSpec.h"

#include <cstring>
#include <string>

ButtonControllerSource::ButtonControllerSource(const char *name) : ControllerSource("but", name) {
  for (int i = 0; i < BUTTON_COUNT; i++) buttons_[i].SetName(std::to_string(i).c_str());
}

Channel *ButtonControllerSource::GetChannel(const char *spec) {
  int index = 0;
  if (!spec) return nullptr;
  const size_t length = std::strlen(spec);
  // Two characters are enough for the highest index, 24, so anything longer is refused before
  // ReadIndex parses it.
  if (length > 2 || !ChannelSpec::ReadIndex(spec, length, BUTTON_COUNT - 1, &index)) return nullptr;
  return &buttons_[index];
}

void ButtonControllerSource::SetButton(int index, bool pressed) {
  if (index < 0 || index >= BUTTON_COUNT) return;
  buttons_[index].SetValue(pressed ? 1.0f : 0.0f, true);
  buttons_[index].Trigger();
}
