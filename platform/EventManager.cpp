/*
 * Keeps, for each application button, the text of the channel that drives it. MapKey looks a value
 * up in the configuration and passes it to SetKeyMapping, which checks the index and completes a
 * bare key name before storing it.
 */
#include "platform/EventManager.h"

#include <cstring>

#include "foundation/Config.h"

EventManager *EventManager::instance_ = nullptr;

const char *EventManager::ConfigKey(int index) {
  // Must stay in MappingIndex order: index 6 is MAP_L and yields "KEY_LSHOULDER".
  static const char *const keys[MAPPING_COUNT] = {"KEY_A",     "KEY_B",      "KEY_LEFT",      "KEY_RIGHT",
                                                  "KEY_UP",    "KEY_DOWN",   "KEY_LSHOULDER", "KEY_RSHOULDER",
                                                  "KEY_START", "KEY_VOLINC", "KEY_VOLDEC"};
  if (index < 0 || index >= MAPPING_COUNT) return nullptr;
  return keys[index];
}

void EventManager::SetKeyMapping(int index, const char *text) {
  if (index < 0 || index >= MAPPING_COUNT || !text) return;
  // A bare key name is a keyboard key.
  if (std::strchr(text, ':') == nullptr) {
    // "a" is stored as "key:0:a"; text that already holds a colon is kept whole.
    keyMapping_[index] = std::string("key:0:") + text;
  } else {
    keyMapping_[index] = text;
  }
}

void EventManager::MapKey(int index, const char *configKey) {
  const char *value = Config::GetInstance()->GetValue(configKey);
  // A null value leaves the earlier mapping in place.
  if (value) SetKeyMapping(index, value);
}
