#pragma once

// What the player tells its observers (the window, the offline renderer) on
// start, on every tick and on stop: the kind and the number of ticks played
// since the start. It is the only record the player notifies with.
enum PlayerEventKind { PET_START = 0, PET_UPDATE = 1, PET_STOP = 2 };

struct PlayerEvent {
  PlayerEventKind kind;
  unsigned int tickCount;

  PlayerEvent(PlayerEventKind k, unsigned int ticks) : kind(k), tickCount(ticks) {}
};
