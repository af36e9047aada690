#pragma once

#include <string>

// What the configuration says about the audio output (copied by value).
struct AudioSettings {
  std::string audioAPI;
  std::string audioDevice;
  int bufferSize;
  int preBufferCount;

  AudioSettings() : bufferSize(0), preBufferCount(0) {}
};
