#pragma once

#include "input/core/Channel.h"
#include "input/core/ControllerSource.h"

// The keyboard, class "key". The last part of a channel name is a key name
// the event manager knows, optionally after "ctrl+" and "shift+" (in either
// order): "ctrl+z" is z pressed with a control key held. A key's channel is
// made on its first request and named by the text it was asked for, and
// only keys that someone asked for send anything.
//
// A press goes to the channel of exactly the modifiers held when one was
// asked for, else to the plain key's channel (so a plain key still works
// with shift held, and ctrl+z never also presses what plain z is mapped
// to). Its release goes to the channel its press went to, whichever
// modifier was let go first.
class KeyboardControllerSource : public ControllerSource {
public:
  static const int KEY_COUNT = 400;
  static const int MOD_CTRL = 1;
  static const int MOD_SHIFT = 2;
  static const int MOD_COMBINATIONS = 4;

  explicit KeyboardControllerSource(const char *name);
  ~KeyboardControllerSource() override;

  Channel *GetChannel(const char *spec) override;
  bool IsRunning() override { return true; }

  // Sets the key's channel to 1 or 0 and sends the change; nothing for a
  // key whose channel was never requested or a code outside the table.
  void SetKey(int keyCode, bool pressed, int modifiers = 0);

private:
  Channel *keys_[MOD_COMBINATIONS][KEY_COUNT];
  // Where each held key's press went; null when none did.
  Channel *held_[KEY_COUNT];
};
