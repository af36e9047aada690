#pragma once

// What the player tells its observers (the window) on start, on every tick
// and on stop. It is the view event of type 1: `type` and `data` lead, as in
// every view event, followed by the player event kind and the number of
// ticks played since the start.
enum PlayerEventKind { PET_START = 0, PET_UPDATE = 1, PET_STOP = 2 };

struct PlayerEvent {
  static const int VIEW_EVENT_TYPE = 1;

  int type;
  void *data;
  PlayerEventKind kind;
  unsigned int tickCount;

  PlayerEvent(PlayerEventKind k, unsigned int ticks)
      : type(VIEW_EVENT_TYPE), data(nullptr), kind(k), tickCount(ticks) {}
};
