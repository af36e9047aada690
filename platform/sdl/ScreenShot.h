#pragma once

#include <SDL/SDL.h>

#include <string>

// Saves a surface as the next free "bin:zntr_shot_NNN.bmp" (000-999).
class ScreenShot {
public:
  static const int MAX_SHOTS = 1000;
  // The path written, or "" when nothing was (no surface, every number
  // taken, or the file could not be written; logged).
  static std::string Save(SDL_Surface *surface);
};
