#include "input/KeyboardControllerSource.h"

#include "platform/EventManager.h"

KeyboardControllerSource::KeyboardControllerSource(const char *name) : ControllerSource("key", name) {
  for (int i = 0; i < KEY_COUNT; i++) keys_[i] = nullptr;
}

KeyboardControllerSource::~KeyboardControllerSource() {
  for (int i = 0; i < KEY_COUNT; i++) delete keys_[i];
}

Channel *KeyboardControllerSource::GetChannel(const char *spec) {
  EventManager *manager = EventManager::GetInstance();
  if (!spec || !manager) return nullptr;
  const int code = manager->GetKeyCode(spec);
  if (code < 1 || code >= KEY_COUNT) return nullptr;
  if (!keys_[code]) keys_[code] = new Channel(spec);
  return keys_[code];
}

void KeyboardControllerSource::SetKey(int keyCode, bool pressed) {
  if (keyCode < 0 || keyCode >= KEY_COUNT || !keys_[keyCode]) return;
  keys_[keyCode]->SetValue(pressed ? 1.0f : 0.0f, true);
  keys_[keyCode]->Trigger();
}
