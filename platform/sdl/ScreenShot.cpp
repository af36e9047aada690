/*
 * Probes numbered names from 000 upwards and writes the surface as a BMP under the first one not
 * yet taken, so an earlier shot is kept.
 */
#include "platform/sdl/ScreenShot.h"

#include "foundation/Path.h"
#include "foundation/Trace.h"

#include <unistd.h>
#include <cstdio>

std::string ScreenShot::Save(SDL_Surface *surface) {
  if (!surface) return "";
  for (int n = 0; n < MAX_SHOTS; n++) {
    char name[32];
    snprintf(name, sizeof(name), "bin:zntr_shot_%03d.bmp", n);
    std::string path = Path(name).GetPath();
    if (access(path.c_str(), F_OK) == 0) continue;
    // A failed write ends the search: the next number is not tried.
    if (SDL_SaveBMP(surface, path.c_str()) != 0) {
      Trace::Error("[DISPLAY] Failed to save screenshot %s: %s", path.c_str(), SDL_GetError());
      return "";
    }
    Trace::Log("DISPLAY", "Saved screenshot %s", path.c_str());
    return path;
  }
  Trace::Error("[DISPLAY] No free screenshot name left");
  return "";
}
