/*
 * Maps key codes to channels that GetChannel creates on request, in one table per modifier
 * combination. SetKey picks a channel at the press and remembers it in held_, so the release finds
 * it again even if the modifiers have changed since.
 */
#include "input/KeyboardControllerSource.h"

#include "platform/EventManager.h"

#include <cstring>

namespace {

// Takes "ctrl+" and "shift+" off the front of `spec`, noting them.
const char *StripModifiers(const char *spec, int &modifiers) {
  modifiers = 0;
  for (;;) {
    // The prefix counts only if text follows it, so a bare "ctrl+" is looked up as a key name.
    // "ctrl+shift+z" leaves "z" with modifiers 1 | 2 = 3.
    if (strncmp(spec, "ctrl+", 5) == 0 && spec[5]) {
      modifiers |= KeyboardControllerSource::MOD_CTRL;
      spec += 5;
    } else if (strncmp(spec, "shift+", 6) == 0 && spec[6]) {
      modifiers |= KeyboardControllerSource::MOD_SHIFT;
      spec += 6;
    } else {
      return spec;
    }
  }
}

}  // namespace

KeyboardControllerSource::KeyboardControllerSource(const char *name) : ControllerSource("key", name) {
  for (int m = 0; m < MOD_COMBINATIONS; m++)
    for (int i = 0; i < KEY_COUNT; i++) keys_[m][i] = nullptr;
  for (int i = 0; i < KEY_COUNT; i++) held_[i] = nullptr;
}

KeyboardControllerSource::~KeyboardControllerSource() {
  for (int m = 0; m < MOD_COMBINATIONS; m++)
    for (int i = 0; i < KEY_COUNT; i++) delete keys_[m][i];
}

Channel *KeyboardControllerSource::GetChannel(const char *spec) {
  EventManager *manager = EventManager::GetInstance();
  if (!spec || !manager) return nullptr;
  int modifiers = 0;
  const char *key = StripModifiers(spec, modifiers);
  const int code = manager->GetKeyCode(key);
  if (code < 1 || code >= KEY_COUNT) return nullptr;
  // Both modifier orders share one slot: after "ctrl+shift+z", a request for "shift+ctrl+z"
  // returns the same channel, still named by the first text.
  if (!keys_[modifiers][code]) keys_[modifiers][code] = new Channel(spec);
  return keys_[modifiers][code];
}

void KeyboardControllerSource::SetKey(int keyCode, bool pressed, int modifiers) {
  if (keyCode < 0 || keyCode >= KEY_COUNT) return;
  Channel *channel = nullptr;
  if (pressed) {
    const int m = modifiers & (MOD_CTRL | MOD_SHIFT);
    channel = keys_[m][keyCode] ? keys_[m][keyCode] : keys_[0][keyCode];
    // A key held down and reported again keeps the channel it pressed.
    if (held_[keyCode]) channel = held_[keyCode];
    held_[keyCode] = channel;
  } else {
    // Without a recorded press the release falls back to the plain key's channel, where a value
    // already 0 sends nothing.
    channel = held_[keyCode] ? held_[keyCode] : keys_[0][keyCode];
    held_[keyCode] = nullptr;
  }
  if (!channel) return;
  channel->SetValue(pressed ? 1.0f : 0.0f, true);
  channel->Trigger();
}
