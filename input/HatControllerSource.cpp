/*
 * Keeps a channel for each direction of each hat, looked up by a hat digit and a direction digit
 * and fed by SetHat from a bit mask.
 */
#include "input/HatControllerSource.h"

#include "input/core/ChannelSpec.h"

#include <cstring>
#include <string>

HatControllerSource::HatControllerSource(const char *name) : ControllerSource("hat", name) {
  for (int h = 0; h < HAT_COUNT; h++)
    for (int d = 0; d < DIRECTION_COUNT; d++)
      hats_[h][d].SetName((std::to_string(h) + ":" + std::to_string(d)).c_str());
}

Channel *HatControllerSource::GetChannel(const char *spec) {
  int hat = 0;
  int direction = 0;
  if (!spec || std::strlen(spec) != 3) return nullptr;
  if (!ChannelSpec::ReadDigit(spec[0], HAT_COUNT - 1, &hat)) return nullptr;
  if (!ChannelSpec::ReadDigit(spec[2], DIRECTION_COUNT - 1, &direction)) return nullptr;
  return &hats_[hat][direction];
}

void HatControllerSource::SetHat(int hat, unsigned directions) {
  if (hat < 0 || hat >= HAT_COUNT) return;
  // Bit d drives direction d: a mask of 1 sets direction 0 to 1 and the others to 0. Every value
  // is stored before the first Trigger, so an observer called for one direction already finds the
  // others up to date.
  for (int d = 0; d < DIRECTION_COUNT; d++) hats_[hat][d].SetValue((directions >> d) & 1 ? 1.0f : 0.0f, true);
  for (int d = 0; d < DIRECTION_COUNT; d++) hats_[hat][d].Trigger();
}
