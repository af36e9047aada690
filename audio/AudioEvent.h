#pragma once

// What the audio drivers and outputs tell their observers.
enum AudioEventType {
  AET_BUFFER_PLAYED = 0,  // reserved: no driver sends it
  AET_NEW_BUFFER = 1      // a new buffer is about to be rendered
};

struct AudioEvent {
  AudioEventType type;
  explicit AudioEvent(AudioEventType t) : type(t) {}
};
